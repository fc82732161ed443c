# The server feed windows' openers, and the server feed loader lent to
# processing runs.
list(APPEND sources CFeedProcessLoader.cpp)
list(APPEND links tavo_feeds_forms tavo_processing)
