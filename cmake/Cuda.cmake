# CUDA device code: machine code for the supported architectures plus PTX for
# the newest, the runtime linked statically so the module needs nothing beside it.

set(TESSAROON_CUDA_ARCHITECTURES
    75-real 80-real 86-real 89-real 90-real 100-real 120-real 120-virtual
    CACHE STRING "Device architectures built into the module")

# nvcc cannot take MinGW as its host compiler: that build embeds a device-only
# fat binary and reaches the driver through a layer of its own.
if(MINGW)
    include(${CMAKE_CURRENT_LIST_DIR}/CudaFatbin.cmake)
    return()
endif()

if(TESSAROON_WITH_CUDA STREQUAL "AUTO")
    include(CheckLanguage)
    check_language(CUDA)
    if(CMAKE_CUDA_COMPILER)
        set(TESSAROON_CUDA_ENABLED ON)
    else()
        set(TESSAROON_CUDA_ENABLED OFF)
        message(STATUS "No CUDA compiler found: the module is built without device code")
    endif()
elseif(TESSAROON_WITH_CUDA)
    set(TESSAROON_CUDA_ENABLED ON)
else()
    set(TESSAROON_CUDA_ENABLED OFF)
endif()

if(TESSAROON_CUDA_ENABLED)
    set(CMAKE_CUDA_ARCHITECTURES ${TESSAROON_CUDA_ARCHITECTURES})
    set(CMAKE_CUDA_RUNTIME_LIBRARY Static)
    enable_language(CUDA)
    find_package(CUDAToolkit REQUIRED)
    # CMake 3.25 does not know that this nvcc speaks C++20: tell it the flag.
    if(NOT CMAKE_CUDA20_STANDARD_COMPILE_OPTION)
        set(CMAKE_CUDA20_STANDARD_COMPILE_OPTION "-std=c++20")
        set(CMAKE_CUDA20_EXTENSION_COMPILE_OPTION "-std=c++20")
    endif()
    set(CMAKE_CUDA_STANDARD 20)
    set(CMAKE_CUDA_STANDARD_REQUIRED ON)
    set(CMAKE_CUDA_EXTENSIONS OFF)
endif()
