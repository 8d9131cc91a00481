# Every test of the window binary carries the label "window" (run after the
# test discovery, which leaves the names in window_tests_TESTS).
foreach(t IN LISTS window_tests_TESTS)
  set_tests_properties("${t}" PROPERTIES LABELS window)
endforeach()
