# The rate openers use the rate model's data classes.
list(APPEND links tavo_rates)
