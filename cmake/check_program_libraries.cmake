# Checks that the program starts without the toolkit: its self-check's
# usage text loads no GTK or WebKit library (the native host's module loads
# them only to open windows), and the module is there beside the program.
# Run with -DPROGRAM=<the program> -DMODULE=<the native host module>.
if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "missing: ${MODULE}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LD_DEBUG=files "${PROGRAM}" --smoke
  OUTPUT_QUIET ERROR_VARIABLE loaded)
string(REGEX MATCHALL "file=[^ \t]*(gtk-4|webkitgtk)[^ \t]*" toolkit "${loaded}")
if(toolkit)
  list(REMOVE_DUPLICATES toolkit)
  message(FATAL_ERROR "the program loads the toolkit at start: ${toolkit}")
endif()
if(NOT loaded MATCHES "file=")
  message(FATAL_ERROR "the dynamic loader reported nothing: LD_DEBUG is not honoured here")
endif()
