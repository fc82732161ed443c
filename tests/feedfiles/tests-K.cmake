list(APPEND sources DetailRecordTest.cpp CTavoCBSDetailFileTest.cpp)
list(APPEND sources CTavoCBSResourceUtilFileTest.cpp)
