list(APPEND sources MLoadListCopyTest.cpp MLoadListQueryTest.cpp CTableTransactionTest.cpp)
list(APPEND sources MSqlConditionTest.cpp CTableTransactionExportTest.cpp
  CTableLoadTrackingListTest.cpp)
