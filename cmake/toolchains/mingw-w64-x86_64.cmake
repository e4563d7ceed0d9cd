# Cross build for Windows x64 with Debian's mingw-w64. The posix thread model
# is the one whose libstdc++ has std::thread; the default win32 model has not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSAROON_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSAROON_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSAROON_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSAROON_MINGW_PREFIX}-windres)

# Libraries and headers come from the mingw sysroot only; programs (nvcc, the
# build machine's compiler) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSAROON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
