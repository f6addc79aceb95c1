# One scripted session of the sample knowledge base: fulbex-kb session runs in a
# fresh copy of the run folder on a fixed day, and its output, with that folder
# written as $RUN, must be the expected output line for line. With -DBLESS=ON
# the output becomes the expected output instead (scripts/bless-sessions).
# Given -DGUI=fulbex, the same script then plays the program on its real
# windows (fulbex --session, offscreen) in a copy of its own, and that output
# must be the headless one line for line: both backends answer alike.
cmake_policy(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/FirstDifference.cmake)

# Runs the session program in a fresh copy of the run folder; its output,
# with that folder written as $RUN, goes to out_var.
function(run_session work out_var)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  foreach(item Fulbex.KB Fulbex_WM.KB help image)
    if(EXISTS ${RUN_DIR}/${item})
      file(COPY ${RUN_DIR}/${item} DESTINATION ${work})
    endif()
  endforeach()
  execute_process(
    COMMAND ${ARGN} --today ${TODAY}
    WORKING_DIRECTORY ${work}
    INPUT_FILE ${SCRIPT}
    OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
  string(REPLACE "${work}" "$RUN" actual "${actual}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV2} ended with status ${status}: ${errors}\n${actual}")
  endif()
  file(WRITE ${work}/output.jsonl "${actual}")
  set(${out_var} "${actual}" PARENT_SCOPE)
endfunction()

run_session(${WORK} actual ${TOOL} session)
if(BLESS OR "$ENV{FULBEX_BLESS}")
  file(WRITE ${EXPECTED} "${actual}")
elseif(NOT EXISTS ${EXPECTED})
  message(FATAL_ERROR "${EXPECTED} is missing (scripts/bless-sessions writes it)")
else()
  file(READ ${EXPECTED} expected)
  if(NOT actual STREQUAL expected)
    fail_at_first_difference("${expected}" "${actual}" "fulbex-kb session" ${WORK}/output.jsonl
      "(scripts/bless-sessions takes the new output when the change is meant)")
  endif()
endif()

if(GUI)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  run_session(${WORK}-qt windows ${GUI} --session)
  if(NOT windows STREQUAL actual)
    fail_at_first_difference("${actual}" "${windows}" "fulbex --session, against fulbex-kb session"
      ${WORK}-qt/output.jsonl "(the real windows and the headless backend disagree)")
  endif()
endif()
