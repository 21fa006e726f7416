# Runs the page generator into a folder of its own and fails when its pages
# differ, byte for byte, from the committed resources/pages (the program
# embeds those), or when one side has a page the other lacks. The folder is
# removed in every case.
# Usage: cmake -DPYTHON=<python3> -DSOURCE=<source folder> -DWORK=<folder> -P pages_up_to_date.cmake
set(committed_dir "${SOURCE}/resources/pages")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${PYTHON}" "${SOURCE}/resources/make_pages.py" --out "${WORK}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "make_pages.py failed:\n${out}")
endif()

file(GLOB made RELATIVE "${WORK}" "${WORK}/*")
file(GLOB committed RELATIVE "${committed_dir}" "${committed_dir}/*")
list(SORT made)
list(SORT committed)
set(problems)
if(NOT made)
  list(APPEND problems "the generator made no page")
endif()
if(NOT made STREQUAL committed)
  list(JOIN made ", " made_text)
  list(JOIN committed ", " committed_text)
  list(APPEND problems "pages made: ${made_text}. Pages committed: ${committed_text}.")
endif()
foreach(page IN LISTS made)
  if(EXISTS "${committed_dir}/${page}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${page}" "${committed_dir}/${page}"
      RESULT_VARIABLE differs)
    if(differs)
      list(APPEND problems "${page} differs from what resources/pages-src makes of it")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}\nRun python3 resources/make_pages.py and commit the pages.")
endif()
