# The report distribution windows' openers and the report logo deployment.
list(APPEND links tavo_reports tavo_reports_forms)
