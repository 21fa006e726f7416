# Fails when a program loads libsoup 2 or the WebKitGTK library built on it,
# directly or through another library: the two libsoups cannot live in one
# process, and only the libsoup 3 build of WebKitGTK is kept up to date.
# Usage: cmake -DPROGRAM=<file> -P linked_libraries.cmake
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at '${PROGRAM}'")
endif()
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE linked RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd failed on ${PROGRAM}")
endif()
if(NOT linked MATCHES "libwebkit2gtk-4\\.1\\.so")
  message(FATAL_ERROR "${PROGRAM} does not load libwebkit2gtk-4.1:\n${linked}")
endif()
foreach(forbidden IN ITEMS "libsoup-2\\.4\\.so" "libwebkit2gtk-4\\.0\\.so" "libjavascriptcoregtk-4\\.0\\.so")
  if(linked MATCHES "${forbidden}")
    message(FATAL_ERROR "${PROGRAM} loads a library matching ${forbidden}:\n${linked}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: WebKitGTK 4.1 on libsoup 3 only")
