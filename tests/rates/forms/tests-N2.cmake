list(APPEND test_sources MRatePickerTest.cpp FSelectRateCodeTest.cpp)
list(APPEND test_sources FRateGroupSequenceTest.cpp FRateGroupMaintTest.cpp)
