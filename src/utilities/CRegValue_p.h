#pragma once

#include <string>

/// Helpers shared by the registry wrappers (CRegValue, CRegValueList, CRegKey,
/// CRegKeyList).
namespace tavo::regwrap {

/// The stored form of a TargetMachine: a name that does not begin with "\"
/// gets "\\" in front, one that begins with a single "\" gets one more; ""
/// stays "".
std::string NormalizeMachine(const std::string& machine);

/// Connects to the registry of `machine`: clears `lastErrorMessage` and
/// returns True for this machine. There is no remote registry here, so another
/// host fails with `context` + ": Unable to connect to registry: Remote
/// registry access is not supported."
bool Connect(const std::string& machine, const char* context, std::string& lastErrorMessage);

}  // namespace tavo::regwrap
