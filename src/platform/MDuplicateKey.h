#pragma once

#include <string>

/// The plain sentence of a row refused because its key is already taken.
namespace tavo::MDuplicateKey {

/// The sentence a user is shown for a row refused because its key is taken:
/// `What` + " '" + `Key` + "' already exists.". The refusal's own text
/// (`DriverText`, the library's error text of the failed statement) is
/// written to the event log as an administration error entry under that
/// sentence, so nothing of it is lost.
std::string AlreadyExists(const std::string& What, const std::string& Key,
                          const std::string& DriverText);

}  // namespace tavo::MDuplicateKey
