target_link_libraries(test_services_soap PRIVATE pugixml::pugixml)
