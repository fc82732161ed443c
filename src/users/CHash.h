#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

/// Two string hashes over the Windows-1252 codes of a text's characters (a
/// character without a Windows-1252 code counts as "?", 63).
///
/// `HashPJW` is the legacy form of a stored password: 28 bits, no salt and
/// fast to compute, so many passwords share a value and a copy of the user
/// table is open to guessing. Passwords are stored in the form of
/// `HashPassword` instead (salted Argon2id); the legacy form is still read,
/// and written only while the machine setting of `WritesLegacyForm` asks for
/// it, for a reporting web site that compares its own `HashPJW` number.
class CHash {
  public:
    /// The stored form of a password: Argon2id (libsodium) of its UTF-8 bytes
    /// with a fresh random salt, 4 passes over 32 MiB (about 50 ms), as the
    /// standard text "$argon2id$v=19$m=32768,t=4,p=1$<salt>$<hash>" (97
    /// characters, never more than `StoredFormMaxLength`). Raises the run-time
    /// error 7 ("Out of memory") when the work memory cannot be had.
    static std::string HashPassword(const std::string& Password);
    /// Whether `Password` is the one of a stored form: an Argon2id text of
    /// `HashPassword` (its own cost and salt), or the legacy form, the decimal
    /// `HashPJW` number. False for anything else, "-1" (no password set)
    /// included.
    static bool VerifyPassword(const std::string& Password, const std::string& Stored);
    /// Spends on `Password` what `VerifyPassword` spends on an Argon2id form of
    /// `HashPassword`: it verifies it against `DummyStoredForm`, which no
    /// password matches. A sign-in with an unknown user id runs it, so the
    /// time of a refusal does not tell which ids exist.
    static void VerifyAgainstDummy(const std::string& Password);
    /// A fixed Argon2id form of the cost of `HashPassword` (same passes and
    /// memory) whose hash no password gives.
    static const std::string& DummyStoredForm();
    /// How many Argon2id verifications this thread has run, the dummy ones
    /// included.
    static uint64_t Argon2idChecks();
    /// True when `Stored` is the legacy form: a decimal number.
    static bool IsLegacyForm(const std::string& Stored);
    /// True when new and changed passwords are stored in the legacy form: the
    /// machine hive's value `SOFTWARE\TAVO\Admin` "LegacyPasswordHash" is a
    /// DWORD other than 0. False (the Argon2id form) when it is absent.
    static bool WritesLegacyForm();
    /// The form a new or changed password is stored in: the decimal
    /// `HashPJW` number when `WritesLegacyForm`, else `HashPassword`.
    static std::string StoredForm(const std::string& Password);
    /// The longest stored form (the Password column holds 128 characters).
    static constexpr std::size_t StoredFormMaxLength = 127;

    /// The PJW hash: h = (h << 4) + code, wrapping modulo 2^32; when the top
    /// four bits are set they are folded into bits 4..7 and cleared. Always
    /// 0..268,435,455; "" gives 0. Never fails.
    static int32_t HashPJW(const std::string& StrValue);
    /// The sum of the character codes as a signed 32-bit number; raises the
    /// run-time error 6 ("Overflow") when the sum leaves that range.
    static int32_t HashSimpleAddition(const std::string& StrValue);
};

}  // namespace tavo
