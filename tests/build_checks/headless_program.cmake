# Fails when a program loads a window library (GTK, wxWidgets' GUI, X11,
# Wayland, WebKitGTK): the headless sender runs where there is no display.
# Usage: cmake -DPROGRAM=<file> -P headless_program.cmake
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at '${PROGRAM}'")
endif()
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE linked RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd failed on ${PROGRAM}")
endif()
foreach(forbidden IN ITEMS "libgtk-" "libgdk-3" "libwx_gtk" "libX11\\.so" "libwayland-client"
                           "libwebkit2gtk")
  if(linked MATCHES "${forbidden}")
    message(FATAL_ERROR "${PROGRAM} loads a library matching ${forbidden}:\n${linked}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: no window library")
