# Runs one libFuzzer target over an emptied working corpus, so that a run takes the same few
# seconds however many runs came before it in this build tree (libFuzzer reads its whole corpus
# before its time limit starts to count, and adds to it on every run).
#   cmake -DWORK=<working corpus> -P fresh_corpus.cmake -- <fuzzer> <flags>... <working corpus> <seeds>
# (the working corpus comes first: libFuzzer writes what it finds into its first folder).
if(NOT WORK)
  message(FATAL_ERROR "fresh_corpus.cmake: WORK names no folder")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(command)
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "fresh_corpus.cmake: no fuzzer named after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  list(GET command 0 fuzzer)
  message(FATAL_ERROR "${fuzzer} ended with ${result}")
endif()
