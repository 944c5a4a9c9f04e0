# The CTest tests of one GoogleTest program: the suites named in ALONE (and
# LEAKS_OFF) one test each, each case of the suites in ONE_PER_CASE one test,
# and every other suite together in one test named NAME. Run after each link
# of the program (see GTestSuites.cmake):
#   cmake -D PROGRAM=<program> -D NAME=<test name> -D OUT=<file>
#         -D PREFIX=<name prefix> -D ALONE=<suites> -D ONE_PER_CASE=<suites>
#         -D LEAKS_OFF=<suites> -D LABELS=<labels> -P gtest_suites.cmake
# LEAKS_OFF: suites run alone with LeakSanitizer off. Lists are joined by
# commas.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
foreach(list ALONE ONE_PER_CASE LEAKS_OFF LABELS)
  string(REPLACE "," ";" ${list} "${${list}}")
endforeach()
list(APPEND ALONE ${LEAKS_OFF})
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}): ${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "# Written by gtest_suites.cmake from ${PROGRAM} --gtest_list_tests\n")
set(suite "")
set(apart "")
set(rest 0)

# COST: a test that runs alone is a long one, started early on a first run.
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
    if("${suite}" IN_LIST ONE_PER_CASE)
      list(APPEND apart "${suite}.*")
    elseif("${suite}" IN_LIST ALONE)
      list(APPEND apart "${suite}.*")
      add_one("${suite}" "${suite}.*" 10)
    else()
      set(rest 1)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND "${suite}" IN_LIST ONE_PER_CASE)
    add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" 10)
  endif()
endforeach()
if(rest)
  set(suite "")
  list(JOIN apart ":" negative)
  if(negative STREQUAL "")
    add_one("${NAME}" "*" 5)
  else()
    add_one("${NAME}" "-${negative}" 5)
  endif()
elseif(apart STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
file(WRITE "${OUT}" "${script}")
