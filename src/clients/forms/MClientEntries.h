#pragma once

#include <string>

namespace tavo::MClientEntries {

/// The entry of the invoice contact list when the client has no contact.
inline constexpr const char* NoContactEntry = "None available.";

/// The key of a client's row in the client list: "A#" and the account code
/// without its surrounding blanks (the row keeps the exact code as its value).
std::string ClientKey(const std::string& accountCode);

/// An entry of the invoice contact list: the index as six digits, " - ", the name.
std::string InvoiceContactEntry(long contactIdx, const std::string& contactName);

}  // namespace tavo::MClientEntries
