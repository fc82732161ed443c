/*
 * Builds the list key and display text that stand for clients and invoice contacts.
 */
#include "clients/forms/MClientEntries.h"

#include <cstdio>

#include "vb/Strings.h"

namespace tavo::MClientEntries {

std::string ClientKey(const std::string& accountCode) {
    return "A#" + vb::Trim(accountCode);
}

std::string InvoiceContactEntry(long contactIdx, const std::string& contactName) {
    char digits[32];
    // Pads with zeros, so 42 becomes "000042".
    std::snprintf(digits, sizeof digits, "%06ld", contactIdx);
    return digits + (" - " + contactName);
}

}  // namespace tavo::MClientEntries
