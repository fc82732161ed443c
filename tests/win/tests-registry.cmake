list(APPEND test_sources RegistryTest.cpp)
