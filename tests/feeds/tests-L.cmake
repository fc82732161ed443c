list(APPEND sources CFeedLoadStepsTest.cpp CTavoCBSLoadTest.cpp CTavoCBSLoadKillTest.cpp)
list(APPEND sources SampleFilesTest.cpp FeedFieldChecksTest.cpp CTavoCBSLoadSecondWriterTest.cpp
  CTavoCBSLoadLostConnectionTest.cpp CTavoCBSLoadUnansweredTest.cpp)
