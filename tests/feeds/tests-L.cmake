list(APPEND sources CFeedLoadStepsTest.cpp CTavoCBSLoadTest.cpp CTavoCBSLoadKillTest.cpp)
