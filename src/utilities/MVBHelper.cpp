/*
 * Wraps the uuid library, the host clock and the host clipboard in plain functions that keep no
 * state between calls.
 */
#include "utilities/MVBHelper.h"

#include <uuid/uuid.h>

#include "host/Host.h"

namespace tavo::MVBHelper {

std::string NewGuidString() {
    uuid_t id;
    uuid_generate_random(id);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (const unsigned char byte : id) {
        // High half first, so the byte 0xA7 is written as "A7".
        text += Hex[byte >> 4];
        text += Hex[byte & 0x0F];
    }
    return text;
}

vb::Currency HighResMilliseconds() {
    return vb::Currency::FromDouble(host::Milliseconds());
}

bool IsRunningInIDE() {
    return false;
}

void CopyToClipboard(const std::string& text) {
    host::IClipboard& clipboard = host::ClipboardService();
    clipboard.Clear();
    clipboard.SetText(text);
}

}  // namespace tavo::MVBHelper
