/*
 * Turns text into hexadecimal digits by combining its code page 1252 bytes with a repeating key,
 * and back again. Both directions take the key from the caller or, without one, from CipherKey,
 * which prefers the registry value over the built-in key. Text reads back only with the key it was
 * written with.
 */
#include "utilities/CEncrypt.h"

#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"
#include "win/Registry.h"

namespace tavo {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";

/// The key's bytes; raises 5 for a key that leaves no byte to combine with.
std::string KeyBytes(const std::string& key) {
    std::string bytes = vb::Utf8ToCp1252(key);
    // The last key byte is not used, so a one-byte key would give a period of 0 and a division by
    // zero in the loops.
    if (bytes.size() < 2)
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                               "The cipher key must have at least two characters.", "CEncrypt");
    return bytes;
}

// Takes digits in either case. Any other character is skipped and adds no digit, so "G1" gives 1.
unsigned char HexPairToByte(char first, char second) {
    unsigned value = 0;
    for (char c : {first, second}) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') {
            value = value * 16 + static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
        }
    }
    return static_cast<unsigned char>(value);
}

}  // namespace

// Changing this text makes values written with it unreadable.
const std::string& CEncrypt::BuiltInKey() {
    static const std::string key =
        "HSAF4OzqmNPrpd3WUpwtbtuCISibZo1wMIcSyNSnyQo39kiz6hlQ5uHZ1cUZOjd5BfYeVWFU0NNscCSKIx5";
    return key;
}

std::string CEncrypt::CipherKey() {
    win::RegData d;
    long rc =
        win::Registry::QueryValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin", "CipherKey", d);
    // A value that is missing, not text or shorter than two bytes is passed over here, so KeyBytes
    // does not raise an error for it.
    bool usable = rc == win::RegOk &&
                  (d.type == win::RegType::SZ || d.type == win::RegType::ExpandSZ) &&
                  vb::Utf8ToCp1252(d.text).size() >= 2;
    return usable ? d.text : BuiltInKey();
}

std::string CEncrypt::EncryptXOR(const std::string& StringToEncrypt) const {
    return EncryptXOR(StringToEncrypt, CipherKey());
}

std::string CEncrypt::EncryptXOR(const std::string& StringToEncrypt,
                                 const std::string& EncryptKey) const {
    // Empty text returns before the key is checked, so a short key raises no error here.
    if (StringToEncrypt.empty()) return "";
    const std::string key = KeyBytes(EncryptKey);
    const std::string text = vb::Utf8ToCp1252(StringToEncrypt);
    // A key of three bytes repeats after two. DecryptXOR must use the same period.
    const std::size_t period = key.size() - 1;
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With the key "12", the text "A" is 41 hex combined with 31 hex, giving "70".
        auto b = static_cast<unsigned char>(text[i] ^ key[i % period]);
        out += Hex[b >> 4];
        out += Hex[b & 0x0F];
    }
    return out;
}

std::string CEncrypt::DecryptXOR(const std::string& HexStringToDecrypt) const {
    return DecryptXOR(HexStringToDecrypt, CipherKey());
}

std::string CEncrypt::DecryptXOR(const std::string& HexStringToDecrypt,
                                 const std::string& DecryptKey) const {
    // The cipher text is counted in characters, as the code page has them.
    const std::string hex = vb::Utf8ToCp1252(HexStringToDecrypt);
    // Two digits make one byte; an odd last character is ignored.
    const std::size_t n = hex.size() / 2;
    if (n == 0) return "";
    const std::string key = KeyBytes(DecryptKey);
    const std::size_t period = key.size() - 1;
    std::string bytes(n, '\0');
    for (std::size_t j = 0; j < n; ++j) {
        unsigned char b = HexPairToByte(hex[2 * j], hex[2 * j + 1]);
        bytes[j] = static_cast<char>(b ^ static_cast<unsigned char>(key[j % period]));
    }
    return vb::Cp1252ToUtf8(bytes);
}

}  // namespace tavo
