# The user and group windows' openers.
list(APPEND links tavo_users_forms)
