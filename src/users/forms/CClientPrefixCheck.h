#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavo::CClientPrefixCheck {

/// The first allowed code that a newly picked prefix conflicts with, without
/// its trailing blanks; none when the prefix may be added. First every code
/// is checked for beginning with the prefix (the prefix equals it or is a
/// prefix of it); only when none does, every code is checked for being a
/// prefix of the picked one. Trailing blanks never count; the blank code
/// ("All Clients") is no conflict.
std::optional<std::string> Conflict(const std::string& picked,
                                    const std::vector<std::string>& existing);

}  // namespace tavo::CClientPrefixCheck
