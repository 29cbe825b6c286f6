# Cross build for 64-bit Windows with Debian's MinGW-w64 (GCC 12, posix thread model: the win32
# model has no std::thread or std::mutex). Libraries come from the prefix that
# scripts/windows-deps.sh fills; pass it as -DQUILLON_WIN_PREFIX=<dir>. Qt, when the window is
# built, from the one scripts/windows-qt.sh fills: -DQUILLON_WIN_QT=<dir>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QUILLON_WIN_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLON_WIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLON_WIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLON_WIN_TRIPLE}-windres)
set(CMAKE_AR ${QUILLON_WIN_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLON_WIN_TRIPLE}-ranlib CACHE FILEPATH "")

# Passed on to try_compile projects, which see the toolchain file but not the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLON_WIN_PREFIX QUILLON_WIN_QT)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_WIN_TRIPLE} ${QUILLON_WIN_PREFIX} ${QUILLON_WIN_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's .pc files, never the host's.
if(QUILLON_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${QUILLON_WIN_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Static C and C++ runtimes: the programs need no libstdc++, libgcc or winpthread DLLs beside them.
# A DLL exports its own functions only, never those of the archives linked into it (the runtimes
# among them), or every program would get two copies of the runtimes' symbols.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
