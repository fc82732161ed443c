#pragma once

#include <string>

namespace tavo {

/// The system's text of an error code, for the failure messages of the
/// wrappers of system services (a context prefix followed by this text).
///
/// The Windows error codes that the stand-ins of this library report (2, 5,
/// 38, 53, 122, 234, 259, 1011, 1060, 1722, 1783) have fixed texts; other codes
/// are read as errno values. Every text ends with CR LF.
class CSysMessage {
  public:
    /// The text of `Win32Erc`; "Unknown Win32 Error#" + the code in decimal (no
    /// CR LF) when the code has none.
    static std::string GetMessage(long Win32Erc);
    /// GetMessage of a code that a registry store call has just returned, with
    /// the store's reason (win::Registry::LastFailureReason) after the text when
    /// it gives one: "The registry key could not be opened. (<hive file>:
    /// database disk image is malformed)" followed by CR LF.
    static std::string GetRegistryMessage(long Win32Erc);
};

}  // namespace tavo
