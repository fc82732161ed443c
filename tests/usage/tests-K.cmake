list(APPEND sources CTableLoadTrackingTest.cpp CLoadBulkWriterTest.cpp CTableDetailTest.cpp
  CTableResourceUtilTest.cpp CTableSummaryTest.cpp UsageProductSqlTest.cpp)
