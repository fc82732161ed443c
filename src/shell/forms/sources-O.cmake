# The client windows' openers need the client window targets.
if(TARGET tavo_clients_forms)
  list(APPEND links tavo_clients_forms)
endif()
