list(APPEND sources MLoadListCopyTest.cpp CTableTransactionTest.cpp)
list(APPEND sources MSqlConditionTest.cpp CTableTransactionExportTest.cpp)
