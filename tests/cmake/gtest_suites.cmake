# The CTest tests of one GoogleTest program, one per test suite (all of a
# suite's cases in one process), or one per case for the suites named in
# ONE_PER_CASE. Run after each link of the program (see GTestSuites.cmake):
#   cmake -D PROGRAM=<program> -D OUT=<file> -D PREFIX=<name prefix>
#         -D ONE_PER_CASE=<suites> -D LEAKS_OFF=<suites> -D LABELS=<labels>
#         -P gtest_suites.cmake
# LEAKS_OFF: suites run with LeakSanitizer off. Lists are joined by commas.
string(REPLACE "," ";" ONE_PER_CASE "${ONE_PER_CASE}")
string(REPLACE "," ";" LEAKS_OFF "${LEAKS_OFF}")
string(REPLACE "," ";" LABELS "${LABELS}")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}): ${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "# Written by gtest_suites.cmake from ${PROGRAM} --gtest_list_tests\n")
set(suite "")
set(count 0)

# COST: a case run alone is a long one, started early on a first run.
function(add_one name filter cost)
  set(properties "LABELS [==[${LABELS}]==] COST ${cost}")
  list(FIND LEAKS_OFF "${suite}" leaks_off)
  if(NOT leaks_off EQUAL -1)
    string(APPEND properties " ENVIRONMENT_MODIFICATION [==[ASAN_OPTIONS=string_append::detect_leaks=0]==]")
  endif()
  string(APPEND script "add_test([==[${PREFIX}${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
                       "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES ${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  # "Suite." (with "  # TypeParam = ..." perhaps), then "  Case  # GetParam() = ...".
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND ONE_PER_CASE "${suite}" split)
    if(split EQUAL -1)
      add_one("${suite}" "${suite}.*" 0)
      math(EXPR count "${count} + 1")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    list(FIND ONE_PER_CASE "${suite}" split)
    if(NOT split EQUAL -1)
      add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" 10)
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
file(WRITE "${OUT}" "${script}")
