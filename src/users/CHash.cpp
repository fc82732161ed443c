#include "users/CHash.h"

#include <cerrno>
#include <charconv>
#include <limits>

#include <sodium.h>

#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"
#include "win/Registry.h"

namespace tavo {

int32_t CHash::HashPJW(const std::string& StrValue) {
    uint32_t h = 0;
    for (unsigned char code : vb::Utf8ToCp1252(StrValue)) {
        h = (h << 4) + code;
        const uint32_t g = h & 0xF0000000u;
        if (g != 0) h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
    }
    return static_cast<int32_t>(h);
}

int32_t CHash::HashSimpleAddition(const std::string& StrValue) {
    int64_t sum = 0;
    for (unsigned char code : vb::Utf8ToCp1252(StrValue)) {
        sum += code;
        if (sum > std::numeric_limits<int32_t>::max())
            throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    }
    return static_cast<int32_t>(sum);
}

namespace {

constexpr unsigned long long kPasses = 4;
constexpr std::size_t kMemory = std::size_t{32} << 20;
constexpr const char* kArgon2idPrefix = "$argon2id$";

void StartSodium() {
    if (sodium_init() < 0) throw vb::RuntimeError(vb::ErrOutOfMemory, "Out of memory");
}

thread_local uint64_t argon2idChecks = 0;

bool VerifyArgon2id(const std::string& Password, const std::string& Stored) {
    StartSodium();
    ++argon2idChecks;
    return crypto_pwhash_str_verify(Stored.c_str(), Password.data(), Password.size()) == 0;
}

}  // namespace

std::string CHash::HashPassword(const std::string& Password) {
    StartSodium();
    char text[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(text, Password.data(), Password.size(), kPasses, kMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw vb::RuntimeError(vb::ErrOutOfMemory, "Out of memory");
    return text;
}

bool CHash::IsLegacyForm(const std::string& Stored) {
    if (Stored.empty()) return false;
    int32_t value = 0;
    const char* end = Stored.data() + Stored.size();
    const auto [last, error] = std::from_chars(Stored.data(), end, value);
    return error == std::errc() && last == end;
}

bool CHash::VerifyPassword(const std::string& Password, const std::string& Stored) {
    if (Stored.rfind(kArgon2idPrefix, 0) == 0) {
        if (Stored.size() > StoredFormMaxLength) return false;
        return VerifyArgon2id(Password, Stored);
    }
    if (!IsLegacyForm(Stored)) return false;
    return std::to_string(HashPJW(Password)) == Stored;
}

const std::string& CHash::DummyStoredForm() {
    // A salt of 16 zero bytes and a hash of 32 zero bytes, in the standard
    // text's unpadded Base64.
    static const std::string form = std::string(kArgon2idPrefix) +
                                    "v=19$m=" + std::to_string(kMemory >> 10) +
                                    ",t=" + std::to_string(kPasses) + ",p=1$" +
                                    std::string(22, 'A') + "$" + std::string(43, 'A');
    return form;
}

void CHash::VerifyAgainstDummy(const std::string& Password) {
    VerifyArgon2id(Password, DummyStoredForm());
}

uint64_t CHash::Argon2idChecks() {
    return argon2idChecks;
}

bool CHash::WritesLegacyForm() {
    win::RegData data;
    return win::Registry::QueryValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                     "LegacyPasswordHash", data) == win::RegOk &&
           data.type == win::RegType::DWord && data.dword != 0;
}

std::string CHash::StoredForm(const std::string& Password) {
    return WritesLegacyForm() ? std::to_string(HashPJW(Password)) : HashPassword(Password);
}

}  // namespace tavo
