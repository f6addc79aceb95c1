# fulbex-kb's exits, as a knowledge engineer meets them.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect status_wanted pattern stream)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(stream STREQUAL "stdout")
    set(text "${out}")
  else()
    set(text "${err}")
  endif()
  if(NOT status EQUAL status_wanted OR NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "fulbex-kb ${ARGN}: status ${status} (wanted ${status_wanted})\n"
      "stdout: ${out}\nstderr: ${err}\nwanted on ${stream}: ${pattern}")
  endif()
endfunction()

# Help on stdout with exit 0, for the tool and for every command.
expect(0 "fulbex-kb lint" stdout --help)
# A summary of two lines stays indented under its command.
expect(0 "\n      a faulty source writes nothing" stdout --help)
expect(0 "fulbex-kb build" stdout help)
foreach(command build consult dump lint session)
  expect(0 "usage: fulbex-kb ${command}" stdout ${command} --help)
endforeach()
expect(64 "unknown command \"bulid\"" stderr bulid x.yaml)
expect(64 "usage" stderr)

# A missing picture folder is one error, not one per picture.
expect(2 "^[^\n]*/nowhere: no such folder[^\n]*\n$" stderr lint --image-dir ${WORK}/nowhere ${KB_SOURCE})

# A source that is not UTF-8: the same single error from build and from lint.
foreach(fixture windows-1256:4:14 latin-1:4:17)
  string(REPLACE ":" ";" parts ${fixture})
  list(GET parts 0 name)
  list(GET parts 1 line)
  list(GET parts 2 column)
  set(one "${name}.yaml:${line}:${column}: [^\n]*the source is not UTF-8[^\n]*save it as UTF-8[^\n]*")
  expect(1 "^[^\n]*${one}\nnothing written\n$" stderr build ${FIXTURES}/${name}.yaml -o ${WORK}/x.KB)
  expect(1 "^[^\n]*${name}.yaml:${line}:${column}: error: the source is not UTF-8[^\n]*\n1 error\\(s\\), 0 warning\\(s\\)\n$"
    stdout lint ${FIXTURES}/${name}.yaml)
endforeach()
if(EXISTS ${WORK}/x.KB)
  message(FATAL_ERROR "a source that is not UTF-8 wrote an archive")
endif()

# Working memories against the knowledge base, in lint and in build.
expect(1 "faulty-wm.yaml:4: error: [^\n]*concept \"leaves\" has no property \"spotz\"" stdout
  lint --wm --kb ${KB_SOURCE} ${FIXTURES}/faulty-wm.yaml)
expect(1 "faulty-wm.yaml:5: [^\n]*holds 2 values" stderr
  build --wm --kb ${KB_SOURCE} ${FIXTURES}/faulty-wm.yaml -o ${WORK}/wm.KB)
expect(0 "" stdout build --wm ${FIXTURES}/faulty-wm.yaml -o ${WORK}/wm.KB)

# dump of a source shows what its archive holds, in the same order; a source build
# refuses gives the same fault, nothing on stdout and exit status 2.
foreach(form "" "--wm")
  if(form STREQUAL "--wm")
    set(source ${FIXTURES}/faulty-wm.yaml)
  else()
    set(source ${KB_SOURCE})
  endif()
  execute_process(COMMAND ${TOOL} build ${form} ${source} -o ${WORK}/dumped.KB
    RESULT_VARIABLE status)
  execute_process(COMMAND ${TOOL} dump ${form} ${WORK}/dumped.KB OUTPUT_VARIABLE from_archive)
  execute_process(COMMAND ${TOOL} dump ${form} ${source} RESULT_VARIABLE status_source
    OUTPUT_VARIABLE from_source)
  if(NOT status EQUAL 0 OR NOT status_source EQUAL 0 OR from_archive STREQUAL ""
     OR NOT from_source STREQUAL from_archive)
    message(FATAL_ERROR "dump ${form} ${source}: status ${status_source}, not the JSON of its archive")
  endif()
endforeach()
expect(2 "^[^\n]*latin-1.yaml:4:17: [^\n]*not UTF-8[^\n]*\n$" stderr dump ${FIXTURES}/latin-1.yaml)
expect(2 "^$" stdout dump ${FIXTURES}/latin-1.yaml)
