# The certificate prints run on the host's certificate forms.
if(TARGET test_printing AND TARGET host)
  target_link_libraries(test_printing PRIVATE host)
endif()
