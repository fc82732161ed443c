list(APPEND sources CTavoCBSLoadTest.cpp CTavoCBSLoadKillTest.cpp)
