target_link_libraries(test_frame PRIVATE SQLite::SQLite3)
