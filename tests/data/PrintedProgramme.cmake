# The PDF that session/print-programme.jsonl saved: its text (pdftotext) holds
# the chosen materials and the confirmed pests. The text comes out in visual
# order and in Arabic presentation forms, so each word is looked for in a
# normalised copy (NFKC) rather than each whole name.
cmake_policy(VERSION 3.20)
if(NOT EXISTS ${PDF})
  message(FATAL_ERROR "${PDF} was not written")
endif()
execute_process(COMMAND pdftotext -enc UTF-8 ${PDF} -
  OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pdftotext failed on ${PDF}")
endif()
execute_process(COMMAND pdfinfo ${PDF} OUTPUT_VARIABLE info)
if(NOT info MATCHES "Pages: +1\n")
  message(FATAL_ERROR "the programme does not fit on one page:\n${info}")
endif()
# uconv comes with ICU's development package, which the build needs anyway.
file(WRITE ${PDF}.txt "${text}")
execute_process(COMMAND uconv -f UTF-8 -t UTF-8 -x Any-NFKC INPUT_FILE ${PDF}.txt
  OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not normalise the PDF's text")
endif()
foreach(word IN LISTS WORDS)
  string(FIND "${text}" "${word}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the PDF's text lacks \"${word}\":\n${text}")
  endif()
endforeach()
