# The installation a Windows user unpacks and runs: the program with its two data folders beside it.
install(TARGETS yanshulu RUNTIME DESTINATION .)
install(DIRECTORY DESTINATION "data/联系人资料")
install(DIRECTORY DESTINATION "data/联系人相片")
# The program carries a table derived from Unicode data, whose licence asks for its notice beside each copy.
install(FILES suggest/UNICODE-NOTICE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME yanshulu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME yanshulu-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
