# The module's Windows face: the PiPL as a resource, which the host reads
# before it loads the module.
set(rc ${CMAKE_CURRENT_BINARY_DIR}/Tessaroon.rc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/Tessaroon.rc.in ${rc} @ONLY)
target_sources(tessaroon_module PRIVATE ${rc})
set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TESSAROON_PIPL_FILE})
