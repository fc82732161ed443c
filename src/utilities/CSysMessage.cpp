/*
 * Turns Windows error codes into texts. GetMessage looks in its own table, then asks the C
 * library, and otherwise gives a numbered text without a line end; GetRegistryMessage adds the
 * registry's last failure reason.
 */
#include "utilities/CSysMessage.h"

#include <cstring>

#include "win/Registry.h"

namespace tavo {
namespace {

struct KnownCode {
    long code;
    const char* text;
};

/// Texts of the Windows codes that the library's stand-ins report.
constexpr KnownCode Known[] = {
    {2, "The file, key or value was not found."},
    {5, "Access was denied."},
    {38, "The end of the file was reached."},
    {53, "The network path could not be found."},
    {122, "The buffer given to the call is too small."},
    {234, "More data is available than the buffer holds."},
    {259, "There are no more items."},
    {1011, "The registry key could not be opened."},
    {1060, "The service is not installed."},
    {1722, "The remote procedure call server is not available."},
    {1783, "The call received data it could not read."},
};

}  // namespace

std::string CSysMessage::GetMessage(long Win32Erc) {
    // The table goes first because the same number can differ in errno: 5 is denied access here
    // but an input/output error there.
    for (const auto& known : Known) {
        if (known.code == Win32Erc) return std::string(known.text) + "\r\n";
    }
    if (Win32Erc > 0 && Win32Erc < 4096) {
        char buf[1024];
        const char* text = strerror_r(static_cast<int>(Win32Erc), buf, sizeof buf);
        // This is the GNU strerror_r, which returns the text and may leave buf unused; its
        // "Unknown error" answer is passed over for the numbered text.
        if (text != nullptr && std::strncmp(text, "Unknown error", 13) != 0)
            return std::string(text) + "\r\n";
    }
    return "Unknown Win32 Error#" + std::to_string(Win32Erc);
}

std::string CSysMessage::GetRegistryMessage(long Win32Erc) {
    std::string text = GetMessage(Win32Erc);
    const std::string reason = win::Registry::LastFailureReason();
    if (reason.empty()) return text;
    // The reason belongs before the line end: "Access was denied.\r\n" with reason "x" becomes
    // "Access was denied. (x)\r\n".
    const bool crLf = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    if (crLf) text.resize(text.size() - 2);
    return text + " (" + reason + ")" + (crLf ? "\r\n" : "");
}

}  // namespace tavo
