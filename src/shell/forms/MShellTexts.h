#pragma once

/// Fixed texts of the About and splash windows.
namespace tavo::MShellTexts {

/// The library's legal notice.
inline constexpr const char* LegalNotice = "Copyright (c) 2026 TAVO Software. All rights reserved.";
/// The About box's notices, maker and support contact.
inline constexpr const char* Disclaimer =
    "Warning: this computer program is protected by copyright law and international treaties. "
    "Unauthorized reproduction or distribution of this program, or any portion of it, may "
    "result in severe civil and criminal penalties.\n\n"
    "TAVO Software, support: support@tavo.example";

}  // namespace tavo::MShellTexts
