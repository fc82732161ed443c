# The data-source windows' openers.
list(APPEND links tavo_datasources_forms)
