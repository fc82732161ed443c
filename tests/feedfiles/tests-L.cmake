list(APPEND sources CTavoCBSSummaryFileTest.cpp CTavoCBSIdentFileTest.cpp)
