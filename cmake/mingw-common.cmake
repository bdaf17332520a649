# Shared by the mingw-w64 toolchain files; TOOLCHAIN_PREFIX names the target (i686-w64-mingw32, ...).
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest needs std::mutex.
find_program(YSL_CC  NAMES ${TOOLCHAIN_PREFIX}-gcc-posix ${TOOLCHAIN_PREFIX}-gcc REQUIRED)
find_program(YSL_CXX NAMES ${TOOLCHAIN_PREFIX}-g++-posix ${TOOLCHAIN_PREFIX}-g++ REQUIRED)
find_program(YSL_RC  NAMES ${TOOLCHAIN_PREFIX}-windres REQUIRED)
set(CMAKE_C_COMPILER   ${YSL_CC})
set(CMAKE_CXX_COMPILER ${YSL_CXX})
set(CMAKE_RC_COMPILER  ${YSL_RC})
set(CMAKE_ASM_NASM_COMPILER nasm)

# APPEND: a plain set() would override roots given with -D.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
