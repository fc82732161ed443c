if(TARGET test_archive)
  target_sources(test_archive PRIVATE
    CLoadArchiveFilterStateTest.cpp CLoadArchiveListRowsTest.cpp CLoadArchiveActionStateTest.cpp)
endif()
