# Generates a C++ file that holds every given file as a byte array, looked up
# by the file's name without its extension (pages "P1".."P5", images "IM0"...),
# in the table kEmbeddedResources.
function(qb_embed_resources out)
  qb_embed_table(${out} kEmbeddedResources kEmbeddedResourceCount ${ARGN})
endfunction()

# The same into a table of its own, `table` with `count` entries, which a
# source file declares where it is read.
function(qb_embed_table out table count)
  set(inputs ${ARGN})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DINPUTS=${inputs}" -DTABLE=${table} -DCOUNT=${count}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()
