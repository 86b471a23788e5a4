# Every schema.table and column the system's statements name exists in the embedded server
# under that name.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME schema_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/schema-names/check.py)
# The database file tests run the script runner as a DBA would.
if(TARGET oracle-run)
  add_dependencies(test_server oracle-run)
endif()
