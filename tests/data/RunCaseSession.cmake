# One scripted session over a knowledge base of its own (CASE_DIR holds Fulbex.KB,
# Fulbex_WM.KB, script.jsonl, today and expected.jsonl): its output, with the
# session's folder written as $RUN, must be the expected output line for line.
# A script may hold steps the program refuses (they show as error events and end
# the session with status 1); the output is what is compared.
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/FirstDifference.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CASE_DIR}/Fulbex.KB ${CASE_DIR}/Fulbex_WM.KB DESTINATION ${WORK})
file(STRINGS ${CASE_DIR}/today today LIMIT_COUNT 1)
execute_process(
  COMMAND ${TOOL} session --today ${today}
  WORKING_DIRECTORY ${WORK}
  INPUT_FILE ${CASE_DIR}/script.jsonl
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REPLACE "${WORK}" "$RUN" actual "${actual}")
if(NOT status MATCHES "^[01]$")
  message(FATAL_ERROR "session ended with status ${status}: ${errors}\n${actual}")
endif()
file(READ ${CASE_DIR}/expected.jsonl expected)
if(actual STREQUAL expected)
  return()
endif()
file(WRITE ${WORK}/output.jsonl "${actual}")
fail_at_first_difference("${expected}" "${actual}" "${CASE_DIR}" "${WORK}/output.jsonl" "")
