# The private PostgreSQL cluster for database tests: started before, stopped after.
add_test(NAME korvel_pg_start
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster start ${KORVEL_PG_DIR} ${CMAKE_SOURCE_DIR}/db)
set_tests_properties(korvel_pg_start PROPERTIES FIXTURES_SETUP korvel_pg TIMEOUT 300)
add_test(NAME korvel_pg_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster stop ${KORVEL_PG_DIR})
set_tests_properties(korvel_pg_stop PROPERTIES FIXTURES_CLEANUP korvel_pg TIMEOUT 120)
