# The input-source windows' openers.
list(APPEND links tavo_inputsources_forms)
