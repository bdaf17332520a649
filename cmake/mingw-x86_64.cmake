# Cross-compiling for 64-bit Windows: the same program and tests, for machines that run 64-bit user code
# only (no 32-bit Wine there), where the Wine tests run against this build under wine64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
