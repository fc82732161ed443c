list(APPEND test_sources MRateKeysTest.cpp MRateShiftRulesTest.cpp FRateCodeLstMaintTest.cpp FCpuNormLstMaintTest.cpp
  FRateShiftMaintTest.cpp FRateCodeMaintTest.cpp MRateCodeRulesTest.cpp)
