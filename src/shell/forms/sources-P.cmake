# The usage windows' openers.
list(APPEND links tavo_usage_forms)
