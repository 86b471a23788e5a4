# Keys pressed as the window system delivers them: QTest tries the screen's shortcuts first.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_platform_ui PRIVATE Qt6::Test)
