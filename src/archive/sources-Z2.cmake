# The Load Archive window's rules, held without widgets.
target_sources(tavo_archive PRIVATE
  CLoadArchiveFilterState.cpp CLoadArchiveListRows.cpp CLoadArchiveActionState.cpp)
