# The host's tests load the plug-ins of this build.
foreach(plugin DiziviRador DazuzovAdizo)
  if(TARGET ${plugin})
    add_dependencies(test_host ${plugin})
  endif()
endforeach()
add_dependencies(test_host corvanta-host)
