# Fails naming the first line where two outputs part, and where the whole of
# the second one was kept. State lines hold brackets and semicolons that CMake
# lists would split on, so the lines are walked by hand.
function(fail_at_first_difference want_all have_all what kept hint)
  set(n 1)
  while(TRUE)
    string(FIND "${have_all}" "\n" end_have)
    string(FIND "${want_all}" "\n" end_want)
    string(SUBSTRING "${have_all}" 0 ${end_have} have)
    string(SUBSTRING "${want_all}" 0 ${end_want} want)
    if(NOT have STREQUAL want OR end_have EQUAL -1 OR end_want EQUAL -1)
      break()
    endif()
    math(EXPR from_have "${end_have} + 1")
    math(EXPR from_want "${end_want} + 1")
    string(SUBSTRING "${have_all}" ${from_have} -1 have_all)
    string(SUBSTRING "${want_all}" ${from_want} -1 want_all)
    math(EXPR n "${n} + 1")
  endwhile()
  message(FATAL_ERROR "${what}: output line ${n} differs\n expected: ${want}\n      got: ${have}\n"
                      "whole output: ${kept}\n${hint}")
endfunction()
