#pragma once

#include <string>

namespace tavo {
class CTavoHelp;
}

/// The library's one help object and the F1 key of every window.
namespace tavo::MTavoHelp {

/// The key code of F1.
inline constexpr int KeyF1 = 112;

/// The shared help object, created on first use and kept until the library
/// unloads.
CTavoHelp& GetHelpInstance();

/// For F1 (whatever the shift state): sets the shared object's topic (also ""),
/// shows help and, when that fails, shows its LastErrorMessage in a critical
/// message box with the application title; returns true. Any other key: false,
/// nothing happens.
bool HandleHelpKey(int keyCode, int shift, const std::string& helpTopic);

}  // namespace tavo::MTavoHelp
