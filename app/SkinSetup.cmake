# The skin step (included from app/CMakeLists.txt): SkinSetup with the library loader and the checked call.
# The thunk is GAS source; the C compiler driver assembles it, so no further language needs enabling.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/CallChecked.S PROPERTIES LANGUAGE C
  COMPILE_OPTIONS "-x;assembler-with-cpp")
add_library(skinsetup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SkinSetup.cpp
  ${CMAKE_SOURCE_DIR}/platform/Library.cpp
  ${CMAKE_SOURCE_DIR}/platform/CallChecked.S)
target_include_directories(skinsetup PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(skinsetup PUBLIC platform kernel32)
