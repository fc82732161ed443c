# The plain rules of the client windows.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/MClientEntries.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MClientForms.cpp)
# The client list, the client editor and the client picker.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFClientLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFClientMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientLstMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFSelectClient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectClient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectClient.ui)
# The contact list and the contact editor.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MContactLinks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFClientContactLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFClientContactMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientContactLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientContactMaint.cpp)
# The identifier list and editor.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFIdentLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFIdentMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FIdentLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FIdentMaint.cpp)
# The account code structure list and editor.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MAcctLevelRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFAcctStructLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFAcctStructMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FAcctStructLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FAcctStructMaint.cpp)
# The chargeback table window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MTableTicks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FCBTableManager.cpp)
# The client budget window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CClientBudgetState.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFClientBudgetMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientBudgetMaint.h
  ${CMAKE_CURRENT_SOURCE_DIR}/FClientBudgetMaint.cpp)
