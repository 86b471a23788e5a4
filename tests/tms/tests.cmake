find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# cpp-httplib comes as a compiled library on Debian.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_tms PRIVATE pugixml::pugixml Threads::Threads PkgConfig::HTTPLIB)
# The checked-in generated code must be what the generator makes of its tables.
add_test(NAME tms_generated_code_is_up_to_date
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/soapgen/soapgen.py --check ${CMAKE_SOURCE_DIR})
