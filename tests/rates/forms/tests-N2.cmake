list(APPEND test_sources MRatePickerTest.cpp FSelectRateCodeTest.cpp)
