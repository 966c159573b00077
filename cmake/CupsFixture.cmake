# The private CUPS schedulers of the printer tests: started before, stopped after.
add_test(NAME korvel_cups_start
    COMMAND ${CMAKE_SOURCE_DIR}/platform/testsupport/cupsscheduler start ${CMAKE_BINARY_DIR}/cups)
set_tests_properties(korvel_cups_start PROPERTIES FIXTURES_SETUP korvel_cups TIMEOUT 120)
add_test(NAME korvel_cups_stop COMMAND ${CMAKE_SOURCE_DIR}/platform/testsupport/cupsscheduler stop ${CMAKE_BINARY_DIR}/cups)
set_tests_properties(korvel_cups_stop PROPERTIES FIXTURES_CLEANUP korvel_cups TIMEOUT 60)
