target_link_libraries(test_platform_soap PRIVATE pugixml::pugixml)
