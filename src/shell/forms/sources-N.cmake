# The rate windows' openers use their wrappers.
list(APPEND links tavo_rates_forms)
