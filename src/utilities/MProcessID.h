#pragma once

#include <chrono>
#include <string>

/// The loaders' process ids.
namespace tavo::MProcessID {

/// The current UTC time as 18 digits: year (4), month, day, hour, minute,
/// second (2 each) and milliseconds (4, so the first is always 0).
std::string NewProcessID();

/// The process id of the UTC time `utc`.
std::string ProcessIDAt(std::chrono::system_clock::time_point utc);

}  // namespace tavo::MProcessID
