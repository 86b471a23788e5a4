# The host's tests load the plug-in of this build.
if(TARGET DiziviRador)
  add_dependencies(test_host DiziviRador)
endif()
add_dependencies(test_host corvanta-host)
