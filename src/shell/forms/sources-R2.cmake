# The inspection windows' openers need the tools windows.
list(APPEND links tavo_tools_forms)
