# Cross-compiling for 32-bit Windows with mingw-w64 (Debian's i686 toolchain, or MSYS2's): the product.
set(CMAKE_SYSTEM_PROCESSOR x86)   # libjpeg-turbo's SIMD detection reads it
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
