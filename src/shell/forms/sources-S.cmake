# The report catalogue windows' openers.
list(APPEND links tavo_reports_forms)
