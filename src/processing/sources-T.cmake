# The processing engines' programs started through the component-program client.
list(APPEND sources CComponentProgramClient.cpp CDefinitionLock.cpp)
