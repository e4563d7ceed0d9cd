# cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=ns::name -P EmbedBytes.cmake
# Writes a C++ source defining `const unsigned char name[]` (aligned for any
# binary image loader) and `const size_t nameSize` with the file's bytes.
foreach(var INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "EmbedBytes.cmake needs -D${var}=")
    endif()
endforeach()

string(REGEX MATCH "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" qualified "${SYMBOL}")
if(qualified)
    set(namespace ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
else()
    set(namespace "")
    set(name ${SYMBOL})
endif()

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")

set(text "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n\n")
if(namespace)
    string(APPEND text "namespace ${namespace} {\n\n")
endif()
string(APPEND text "extern const unsigned char ${name}[];\nextern const size_t ${name}Size;\n\n")
string(APPEND text "alignas(64) const unsigned char ${name}[] = {\n${bytes}\n};\n")
string(APPEND text "const size_t ${name}Size = ${size};\n")
if(namespace)
    string(APPEND text "\n}  // namespace ${namespace}\n")
endif()

# Rewritten only when it changed, so an unchanged fat binary compiles nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
