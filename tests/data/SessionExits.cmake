# fulbex --session ends as fulbex-kb session does, and prints the same lines,
# where a session does not end well: a command that cannot apply (status 1),
# a folder with no knowledge base (2), and a wrong command line (64).
cmake_policy(VERSION 3.20)
set(ENV{QT_QPA_PLATFORM} offscreen)

# Runs both on the input text in a fresh folder (with the run folder's files
# when with_kb), with extra arguments after the session option; both must end
# with expected_status.
function(check_same name expected_status with_kb input)
  set(outputs)
  set(statuses)
  foreach(backend headless windows)
    set(work ${WORK}/${name}-${backend})
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    if(with_kb)
      foreach(item Fulbex.KB Fulbex_WM.KB help image)
        file(COPY ${RUN_DIR}/${item} DESTINATION ${work})
      endforeach()
    endif()
    file(WRITE ${work}/input.jsonl "${input}")
    if(backend STREQUAL headless)
      set(command ${TOOL} session ${ARGN})
    else()
      set(command ${GUI} --session ${ARGN})
    endif()
    execute_process(COMMAND ${command} WORKING_DIRECTORY ${work} INPUT_FILE ${work}/input.jsonl
                    OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE status)
    string(REPLACE "${work}" "$RUN" out "${out}")
    list(APPEND statuses ${status})
    set(output_${backend} "${out}")
  endforeach()
  list(GET statuses 0 headless)
  list(GET statuses 1 windows)
  if(NOT headless STREQUAL windows)
    message(FATAL_ERROR "${name}: fulbex-kb session ended with ${headless}, "
                        "fulbex --session with ${windows}")
  endif()
  if(NOT output_headless STREQUAL output_windows)
    message(FATAL_ERROR "${name}: the outputs differ\n headless: ${output_headless}\n"
                        " windows: ${output_windows}")
  endif()
  if(NOT headless STREQUAL expected_status)
    message(FATAL_ERROR "${name}: both ended with ${headless}, not ${expected_status}")
  endif()
endfunction()

check_same(refused 1 TRUE "[\"click\", 1113]\n[\"click\", 4242]\n[\"frobnicate\"]\n[\"close\"]\n"
           --today 18/12/2026)
check_same(no-knowledge-base 2 FALSE "[\"click\", 1113]\n")
check_same(usage 64 TRUE "" --today 31/2/2026)
