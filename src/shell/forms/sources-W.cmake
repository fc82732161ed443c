# The configuration windows' openers.
list(APPEND links tavo_configui_forms)
