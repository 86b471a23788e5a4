# Every schema.table and column the system's statements name exists in the embedded server
# under that name.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME schema_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/schema-names/check.py)
