# Runs one test of a test program with its temporary folder pointed at an
# empty folder of its own, and fails if anything is left in it afterwards.
# Usage: cmake -DPROGRAM=<file> -DFILTER=<gtest filter> -DWORK=<folder> -P leaves_no_home.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${WORK}" "${PROGRAM}" "--gtest_filter=${FILTER}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "${PROGRAM} --gtest_filter=${FILTER} failed:\n${out}")
endif()
if(NOT out MATCHES "PASSED  \\] 1 test")
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "no test ran:\n${out}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true "${WORK}/*")
file(REMOVE_RECURSE "${WORK}")
if(left)
  message(FATAL_ERROR "left behind in the temporary folder:\n${left}")
endif()
