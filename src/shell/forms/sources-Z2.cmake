# The archive windows' openers.
list(APPEND links tavo_archive_forms)
