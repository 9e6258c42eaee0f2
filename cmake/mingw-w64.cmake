# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 GCC, posix thread variant (the win32
# variant of GCC 12 has no std::thread or std::mutex). scripts/windows.sh passes this file, for
# the libraries it builds and for the project alike, with MAPEDIT_WINDOWS_PREFIX set to the
# folder of the static libraries.
#
# Everything links statically: the programs import only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The try_compile projects that CMake configures on its own see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MAPEDIT_WINDOWS_PREFIX)
if(NOT MAPEDIT_WINDOWS_PREFIX)
    set(MAPEDIT_WINDOWS_PREFIX "$ENV{MAPEDIT_WINDOWS_PREFIX}")
endif()

# Look for headers, libraries and packages only in the MinGW sysroot and the prefix; programs
# (pkg-config, the code generators) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${MAPEDIT_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${MAPEDIT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CMake prefers the import library libz.dll.a to libz.a even when linking with -static, and its
# platform rules, read after this file, set the list of suffixes anew: the override file, read
# after them, offers only the static archives.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-rules.cmake)

# pkg-config reads only the prefix's and the sysroot's .pc files, and gives the private link
# flags too: a static library needs the libraries it uses itself on the link line.
set(ENV{PKG_CONFIG_LIBDIR}
    "${MAPEDIT_WINDOWS_PREFIX}/lib/pkgconfig:${MAPEDIT_WINDOWS_PREFIX}/share/pkgconfig:/usr/${MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments pkg-config gets on every call")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
