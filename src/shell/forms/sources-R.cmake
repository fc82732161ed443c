# The tools windows' openers.
list(APPEND links tavo_tools_forms)
