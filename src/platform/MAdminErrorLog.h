#pragma once

#include <string>

/// Plain sentences for the user whose driver text goes to the event log.
namespace tavo::MAdminErrorLog {

/// Writes an administration error entry to the event log ("Process: " + the
/// application title, `Sentence`, `DriverText`) and returns `Sentence`, the
/// text a user is shown in place of the driver's, so that nothing of the
/// driver's text is lost.
std::string Logged(const std::string& Sentence, const std::string& DriverText);

}  // namespace tavo::MAdminErrorLog
