# The private PostgreSQL cluster for database tests: started before, stopped after.
add_test(NAME korvel_pg_start
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster start ${KORVEL_PG_DIR} ${CMAKE_SOURCE_DIR}/db)
set_tests_properties(korvel_pg_start PROPERTIES FIXTURES_SETUP korvel_pg TIMEOUT 300)
add_test(NAME korvel_pg_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pgcluster stop ${KORVEL_PG_DIR})
set_tests_properties(korvel_pg_stop PROPERTIES FIXTURES_CLEANUP korvel_pg TIMEOUT 120)

# Nobody enters the running cluster without proof: TCP asks for the password, the socket folder is the owner's.
add_test(NAME korvel_pgcluster_auth COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/pgcluster_auth_test ${KORVEL_PG_DIR}/env)
set_tests_properties(korvel_pgcluster_auth PROPERTIES FIXTURES_REQUIRED korvel_pg TIMEOUT 60)

# A cluster folder that the server user cannot enter (a checkout under a 0700 home).
add_test(NAME korvel_pgcluster_private_home COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/pgcluster_private_home_test)
set_tests_properties(korvel_pgcluster_private_home PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The ODBC run of database tests: the PostgreSQL ODBC driver registered in a private odbcinst.ini of the build
# folder (ODBCSYSINI), never the system's; an empty odbc.ini so that no data source of the machine is seen.
find_library(KORVEL_PSQLODBC_DRIVER NAMES psqlodbcw.so PATH_SUFFIXES odbc
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/lib64)
if(NOT KORVEL_PSQLODBC_DRIVER)
    message(FATAL_ERROR "The PostgreSQL ODBC driver (psqlodbcw.so, package odbc-postgresql) was not found; run scripts/setup.")
endif()
set(KORVEL_ODBC_DIR ${CMAKE_BINARY_DIR}/odbc)
file(WRITE ${KORVEL_ODBC_DIR}/odbcinst.ini
    "[ODBC]\nTrace=No\n\n[KorvelPostgreSQL]\nDescription=PostgreSQL for the ODBC run of the tests\nDriver=${KORVEL_PSQLODBC_DRIVER}\n")
file(WRITE ${KORVEL_ODBC_DIR}/odbc.ini "")
