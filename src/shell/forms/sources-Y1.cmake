# The processing windows' openers.
list(APPEND links tavo_processing_forms)
