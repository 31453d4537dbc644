# The command table: generated from a command manifest by
# app/commands/generate.py, for the program and for the small tables of the
# tests and benchmarks.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QVL_COMMAND_GENERATOR "${PROJECT_SOURCE_DIR}/app/commands/generate.py")

# qvl_command_table(<target> <manifest> <folder> [generator options...])
#
# Generates the command table and the handlers of <manifest> into <folder>
# of the build tree and compiles them into <target>. The generator runs
# again when the manifest or the generator changes.
function(qvl_command_table target manifest folder)
  set(outputs "${folder}/command_table.cpp" "${folder}/command_handlers.hpp")
  foreach(shard RANGE 0 3)
    list(APPEND outputs "${folder}/command_handlers_${shard}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${Python3_EXECUTABLE}" "${QVL_COMMAND_GENERATOR}" --manifest "${manifest}" --cpp-out "${folder}" ${ARGN}
    DEPENDS "${manifest}" "${QVL_COMMAND_GENERATOR}"
    COMMENT "Generating the command table of ${manifest}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
