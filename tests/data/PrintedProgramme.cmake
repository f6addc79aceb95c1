# The PDF that session/print-programme.jsonl saved: at most MAX_PAGES pages, a
# table that runs onto page 2 with its header repeated there, and its text
# (pdftotext) holds the chosen materials and the confirmed pests. The text comes out in visual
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
if(NOT info MATCHES "Pages: +([0-9]+)\n")
  message(FATAL_ERROR "pdfinfo tells no page count:\n${info}")
endif()
set(pages ${CMAKE_MATCH_1})
if(pages GREATER ${MAX_PAGES})
  message(FATAL_ERROR "the programme takes ${pages} pages, more than ${MAX_PAGES}:\n${info}")
endif()
# A table that runs onto page 2 repeats its header row there: the page starts
# with one of the headers' words.
if(pages GREATER 1)
  execute_process(COMMAND pdftotext -f 2 -l 2 -enc UTF-8 ${PDF} -
    OUTPUT_VARIABLE page2 RESULT_VARIABLE status)
  file(WRITE ${PDF}.page2.txt "${page2}")
  execute_process(COMMAND uconv -f UTF-8 -t UTF-8 -x Any-NFKC INPUT_FILE ${PDF}.page2.txt
    OUTPUT_VARIABLE page2 RESULT_VARIABLE status)
  string(STRIP "${page2}" page2)
  # A row that straddles the break leaves its last line of page 1 in page 2's text,
  # clipped away above the header: drop it before looking.
  execute_process(COMMAND pdftotext -f 1 -l 1 -enc UTF-8 ${PDF} -
    OUTPUT_VARIABLE page1 RESULT_VARIABLE status)
  string(STRIP "${page1}" page1)
  string(REGEX REPLACE "^.*\n" "" last1 "${page1}")
  file(WRITE ${PDF}.last1.txt "${last1}")
  execute_process(COMMAND uconv -f UTF-8 -t UTF-8 -x Any-NFKC INPUT_FILE ${PDF}.last1.txt
    OUTPUT_VARIABLE last1 RESULT_VARIABLE status)
  string(STRIP "${last1}" last1)
  string(LENGTH "${last1}" length1)
  string(SUBSTRING "${page2}" 0 ${length1} head2)
  if(length1 GREATER 0 AND head2 STREQUAL last1)
    string(SUBSTRING "${page2}" ${length1} -1 page2)
    string(STRIP "${page2}" page2)
  endif()
  set(found FALSE)
  foreach(word IN LISTS HEADER_WORDS)
    string(FIND "${page2}" "${word}" at)
    if(at GREATER -1 AND at LESS 40)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "page 2 does not start with a table's header:\n${page2}")
  endif()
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
