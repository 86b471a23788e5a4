find_package(Threads REQUIRED)
# cpp-httplib comes as a compiled library on Debian.
pkg_check_modules(HTTPLIB_SERVICES REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_services PRIVATE Threads::Threads PkgConfig::HTTPLIB_SERVICES)
find_package(OpenSSL REQUIRED)
target_link_libraries(test_services PRIVATE OpenSSL::SSL OpenSSL::Crypto)
