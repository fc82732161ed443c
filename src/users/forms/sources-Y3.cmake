# The rules of the user editor and the domain user browser without widgets,
# and the small helpers the user windows share.
list(APPEND sources
  CUserEditorRules.cpp
  CDomainBrowserState.cpp
  MUserForms.cpp)
# The user picker, the user list, the user editor with its password
# confirmation, and the domain user browser.
list(APPEND sources
  FSelectUser.cpp
  FSelectUser.h
  FSelectUser.ui
  FUserLstMaint.cpp
  FUserLstMaint.h
  FUserLstMaint.ui
  FUserMaint.cpp
  FUserMaint.h
  FUserMaint.ui
  FUserConfirmPassword.cpp
  FUserConfirmPassword.h
  FUserConfirmPassword.ui
  FUserBrowseForDomainInfo.cpp
  FUserBrowseForDomainInfo.h
  FUserBrowseForDomainInfo.ui)
list(APPEND links tavo_configui_forms)
# The group editor and its list rules.
list(APPEND sources
  CGroupEditorLists.cpp
  FGroupMaint.cpp
  FGroupMaint.h
  FGroupMaint.ui)
list(APPEND links tavo_clients)
# The group tree with its commands, and its rules without widgets.
list(APPEND sources
  MGroupTreeKeys.cpp
  CClientPrefixCheck.cpp
  CGroupTreeMenus.cpp
  CGroupTreeBuilder.cpp
  CFGroupListMaint.cpp
  FGroupListMaint.cpp
  FGroupListMaint.h
  FGroupListMaint.ui)
