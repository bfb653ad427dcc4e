# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model:
# std::thread and std::mutex need it). Everything links statically, so that
# the programs run on a Windows machine without the compiler's runtime DLLs.
# POKER_WINDOWS_DEPS names a prefix with the cross-built libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(POKER_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${POKER_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POKER_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${POKER_MINGW}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES POKER_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${POKER_MINGW} ${POKER_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine.
find_program(POKER_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT POKER_WINE)
  find_program(POKER_WINE NAMES wine64 wine)
endif()
if(POKER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${POKER_WINE})
endif()

if(POKER_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${POKER_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(OPENSSL_ROOT_DIR ${POKER_WINDOWS_DEPS})
  set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()
