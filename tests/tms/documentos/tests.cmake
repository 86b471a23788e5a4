find_package(Threads REQUIRED)
# cpp-httplib comes as a compiled library on Debian.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_tms_documentos PRIVATE pugixml::pugixml Threads::Threads PkgConfig::HTTPLIB)
