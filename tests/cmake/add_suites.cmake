# Included by ctest before it runs: adds one test per test suite of the program
# TQ_PROGRAM, named "<program>:<suite>". A suite runs in one process, so a
# fixture shared by the suite is built once, and a failure names its suite and
# its tests.
get_filename_component(program_name "${TQ_PROGRAM}" NAME)
if(NOT EXISTS "${TQ_PROGRAM}")
  add_test("${program_name}:NOT_BUILT" "${TQ_PROGRAM}")
  return()
endif()
execute_process(COMMAND "${TQ_PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # A program that cannot list its tests fails as a test of its own.
  add_test("${program_name}:LIST" "${TQ_PROGRAM}" --gtest_list_tests)
  return()
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      set(test "${program_name}:${suite}")
      add_test("${test}" "${TQ_PROGRAM}" "--gtest_filter=${suite}.*")
      set_tests_properties("${test}" PROPERTIES ENVIRONMENT "TQ_SOURCE_DIR=${TQ_SOURCE_DIR}")
    endif()
  endif()
endforeach()
