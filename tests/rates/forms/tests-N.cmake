list(APPEND test_sources MRateKeysTest.cpp FRateCodeLstMaintTest.cpp FCpuNormLstMaintTest.cpp)
