list(APPEND sources DetailRecordTest.cpp CTavoCBSDetailFileTest.cpp)
