# kelmory_gtest_suites(TARGET [ALONE suite...] [ONE_PER_CASE suite...]
#                      [LEAKS_OFF suite...] [LABELS label...])
# Registers a GoogleTest program's tests with CTest in few processes: every
# test suite not named here runs in one process of the program's own (the
# CTest test named after the program); a suite in ALONE runs in a process of
# its own (a long one, which then runs beside the rest), and each case of a
# suite in ONE_PER_CASE in one of its own. A process start costs more than
# most cases, a sanitized one several times more. LEAKS_OFF suites run alone,
# with LeakSanitizer off. The list is taken from the program after each link,
# as gtest_discover_tests does.
set(KELMORY_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)

function(kelmory_gtest_suites target)
  cmake_parse_arguments(arg "" "" "ALONE;ONE_PER_CASE;LEAKS_OFF;LABELS" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  # Lists go to the script joined by commas.
  string(REPLACE ";" "," alone "${arg_ALONE}")
  string(REPLACE ";" "," one_per_case "${arg_ONE_PER_CASE}")
  string(REPLACE ";" "," leaks_off "${arg_LEAKS_OFF}")
  string(REPLACE ";" "," labels "${arg_LABELS}")
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D NAME=${target} -D OUT=${list_file}
            -D PREFIX=${KELMORY_TEST_PREFIX} -D "ALONE=${alone}" -D "ONE_PER_CASE=${one_per_case}"
            -D "LEAKS_OFF=${leaks_off}" -D "LABELS=${labels}" -P ${KELMORY_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
       "if(EXISTS [==[${list_file}]==])\n"
       "  include([==[${list_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
