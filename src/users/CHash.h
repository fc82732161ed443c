#pragma once

#include <cstdint>
#include <string>

namespace tavo {

/// Two string hashes over the Windows-1252 codes of a text's characters (a
/// character without a Windows-1252 code counts as "?", 63).
///
/// `HashPJW` is the form in which a user's password is stored in the user
/// table, and the reporting web site compares its own hash of a typed password
/// with it, so the form cannot change. It is weak: 28 bits, no salt, and fast
/// to compute, so many passwords share a value and a copy of the user table
/// is open to guessing. The user table must be protected like a password file.
class CHash {
  public:
    /// The PJW hash: h = (h << 4) + code, wrapping modulo 2^32; when the top
    /// four bits are set they are folded into bits 4..7 and cleared. Always
    /// 0..268,435,455; "" gives 0. Never fails.
    static int32_t HashPJW(const std::string& StrValue);
    /// The sum of the character codes as a signed 32-bit number; raises the
    /// run-time error 6 ("Overflow") when the sum leaves that range.
    static int32_t HashSimpleAddition(const std::string& StrValue);
};

}  // namespace tavo
