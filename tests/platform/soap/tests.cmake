target_link_libraries(test_platform_soap PRIVATE pugixml::pugixml)
# The trace test talks to a stand-in service; cpp-httplib comes as a compiled library on Debian.
find_package(Threads REQUIRED)
pkg_check_modules(HTTPLIB_SOAP REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_platform_soap PRIVATE Threads::Threads PkgConfig::HTTPLIB_SOAP)
