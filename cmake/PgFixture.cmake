# The private PostgreSQL cluster for database tests: started before, stopped after.
add_test(NAME korvel_pg_start
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster start ${KORVEL_PG_DIR} ${CMAKE_SOURCE_DIR}/db)
set_tests_properties(korvel_pg_start PROPERTIES FIXTURES_SETUP korvel_pg TIMEOUT 300)
add_test(NAME korvel_pg_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster stop ${KORVEL_PG_DIR})
set_tests_properties(korvel_pg_stop PROPERTIES FIXTURES_CLEANUP korvel_pg TIMEOUT 120)

# A cluster folder that the server user cannot enter (a checkout under a 0700 home).
add_test(NAME korvel_pgcluster_private_home COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/pgcluster_private_home_test)
set_tests_properties(korvel_pgcluster_private_home PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
