# Every test of the window binary carries the label "window".
get_property(window_tests_all DIRECTORY PROPERTY TESTS)
foreach(t IN LISTS window_tests_all)
  if(t MATCHES "^Window")
    set_tests_properties(${t} PROPERTIES LABELS window)
  endif()
endforeach()
