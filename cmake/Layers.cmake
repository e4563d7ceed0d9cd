# Our folders are layers that run one way, lowest first:
set(TESSAROON_MODULE_LAYERS hostapi common smear shutter decode gpu frame)  # the module
set(TESSAROON_TOOL_LAYERS hostapi host cli python)                  # the tool's side
# The OpenFX face: a sibling of frame/ on the module's own layers.
set(TESSAROON_OFX_LAYERS hostapi common smear shutter decode gpu ofx)
# Each folder builds as its own library whose include path holds only its own
# folder and those below it, so an #include that runs upward does not compile;
# the LayerOrder test checks the sources against the same lists. The include
# path is a folder of links in the build tree; where links cannot be made
# (Windows hosts without the privilege) the source tree stands in and the
# Linux builds still catch a back-edge.
set(TESSAROON_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# The folders `folder` may include: itself and what lies below it.
function(tessaroon_visible_folders folder out)
    foreach(chain TESSAROON_MODULE_LAYERS TESSAROON_TOOL_LAYERS TESSAROON_OFX_LAYERS)
        list(FIND ${chain} ${folder} at)
        if(at GREATER_EQUAL 0)
            list(SUBLIST ${chain} 0 ${at} below)
            set(${out} ${folder} ${below} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${folder} is in no layer list of cmake/Layers.cmake")
endfunction()

# The include path of `target`, built from `folder` (PUBLIC for libraries, so
# whatever links them sees the same folders).
function(tessaroon_layer target folder)
    tessaroon_visible_folders(${folder} visible)
    set(dir ${TESSAROON_LAYER_ROOT}/${folder})
    if(CMAKE_HOST_WIN32)
        set(dir ${CMAKE_SOURCE_DIR})
    else()
        file(MAKE_DIRECTORY ${dir})
        foreach(v IN LISTS visible)
            if(NOT IS_SYMLINK ${dir}/${v})
                file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${v} ${dir}/${v} SYMBOLIC)
            endif()
        endforeach()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${dir})
    elseif(type MATCHES "LIBRARY$")
        target_include_directories(${target} PUBLIC ${dir})
    else()
        target_include_directories(${target} PRIVATE ${dir})
    endif()
endfunction()
