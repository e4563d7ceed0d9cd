set(TESSAROON_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(TESSAROON_WERROR)
    list(APPEND TESSAROON_WARNING_FLAGS -Werror)
endif()
