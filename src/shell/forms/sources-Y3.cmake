# The user and group windows' openers.
list(APPEND links tavo_users_forms tavo_clients_forms tavo_reports_forms)
