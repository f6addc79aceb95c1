# One scripted session of the sample knowledge base: fulbex-kb session runs in a
# fresh copy of the run folder on a fixed day, and its output, with that folder
# written as $RUN, must be the expected output line for line. With -DBLESS=ON
# the output becomes the expected output instead (scripts/bless-sessions).
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(item Fulbex.KB Fulbex_WM.KB help image)
  if(EXISTS ${RUN_DIR}/${item})
    file(COPY ${RUN_DIR}/${item} DESTINATION ${WORK})
  endif()
endforeach()
execute_process(
  COMMAND ${TOOL} session --today ${TODAY}
  WORKING_DIRECTORY ${WORK}
  INPUT_FILE ${SCRIPT}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REPLACE "${WORK}" "$RUN" actual "${actual}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "session ended with status ${status}: ${errors}\n${actual}")
endif()
if(BLESS OR "$ENV{FULBEX_BLESS}")
  file(WRITE ${EXPECTED} "${actual}")
  return()
endif()
if(NOT EXISTS ${EXPECTED})
  message(FATAL_ERROR "${EXPECTED} is missing (scripts/bless-sessions writes it)")
endif()
file(READ ${EXPECTED} expected)
if(actual STREQUAL expected)
  return()
endif()
# The first line that differs, walked by hand: state lines hold brackets and
# semicolons that CMake lists would split on.
file(WRITE ${WORK}/output.jsonl "${actual}")
set(n 1)
while(TRUE)
  string(FIND "${actual}" "\n" end_actual)
  string(FIND "${expected}" "\n" end_expected)
  string(SUBSTRING "${actual}" 0 ${end_actual} have)
  string(SUBSTRING "${expected}" 0 ${end_expected} want)
  if(NOT have STREQUAL want OR end_actual EQUAL -1 OR end_expected EQUAL -1)
    break()
  endif()
  math(EXPR from_actual "${end_actual} + 1")
  math(EXPR from_expected "${end_expected} + 1")
  string(SUBSTRING "${actual}" ${from_actual} -1 actual)
  string(SUBSTRING "${expected}" ${from_expected} -1 expected)
  math(EXPR n "${n} + 1")
endwhile()
message(FATAL_ERROR "output line ${n} differs\n expected: ${want}\n      got: ${have}\n"
                    "whole output: ${WORK}/output.jsonl\n"
                    "(scripts/bless-sessions takes the new output when the change is meant)")
