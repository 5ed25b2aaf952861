# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (packages
# g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64). The posix thread
# model is the one with std::thread and std::mutex.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsToolchain.cmake \
#         -DVESK_WINDOWS_DEPS=<prefix of the libraries built for Windows>
#
# Everything is linked statically, the C++ runtime and the thread library
# included, so each program or plug-in is one file that needs nothing but the
# DLLs every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vesk_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vesk_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vesk_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${vesk_mingw}-windres)
set(CMAKE_AR ${vesk_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${vesk_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Libraries and headers come from the MinGW tree and from the prefix the
# Windows builds of zlib, libpng and libjpeg were installed to; programs (the
# framework's juceaide among them) from the build machine.
set(VESK_WINDOWS_DEPS "" CACHE PATH "Prefix holding zlib, libpng and libjpeg built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VESK_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${vesk_mingw})
if(VESK_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VESK_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework is the build machine's package: its modules are sources for
# any platform, and its juceaide is a program that runs here.
if(NOT DEFINED JUCE_DIR)
    file(GLOB vesk_juce_dirs /usr/lib/*/cmake/JUCE-7.0.5 /usr/lib/cmake/JUCE-7.0.5)
    if(vesk_juce_dirs)
        list(GET vesk_juce_dirs 0 vesk_juce_dir)
        set(JUCE_DIR "${vesk_juce_dir}" CACHE PATH "The framework's CMake package")
    endif()
endif()

# Build steps that run a program built here run it under wine, with a prefix
# of the build tree's own.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wine-build")
endif()
