# The server feed windows' openers.
list(APPEND links tavo_feeds_forms)
