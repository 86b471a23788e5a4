# No file of a lower sales layer includes a higher one; the plug-ins use the public header only.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME sales_layers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sales-layers/check.py)
