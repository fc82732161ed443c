#pragma once

#include <string>

namespace tavo {

/// The reversible cipher of the passwords kept outside the database (the
/// data-source store, the process control files): the bytes of the text in the
/// Windows-1252 code page, combined by exclusive or with the key, written as
/// two upper-case hexadecimal digits per byte.
///
/// Byte i of the text is combined with key byte (i mod (L - 1)), L being the
/// key's length in bytes: the key's last byte is never used. Stored cipher
/// texts depend on this.
///
/// The key is the machine hive's value `SOFTWARE\TAVO\Admin` "CipherKey" when
/// it holds a text of two characters or more, else the built-in key. The class
/// keeps no state.
class CEncrypt {
  public:
    /// The built-in key (83 letters and digits).
    static const std::string& BuiltInKey();
    /// The key in use: the machine hive's "CipherKey", else the built-in key.
    static std::string CipherKey();

    /// The cipher text of `StringToEncrypt`; "" for "". Raises run-time error
    /// 5 when the key has fewer than two characters.
    std::string EncryptXOR(const std::string& StringToEncrypt) const;
    std::string EncryptXOR(const std::string& StringToEncrypt, const std::string& EncryptKey) const;

    /// The plain text of `HexStringToDecrypt`: pairs of hexadecimal digits
    /// from the start (either letter case; a lone last digit is ignored; a
    /// character that is no digit counts for nothing in its pair). "" for ""
    /// or one character. Raises run-time error 5 when the key has fewer than
    /// two characters.
    std::string DecryptXOR(const std::string& HexStringToDecrypt) const;
    std::string DecryptXOR(const std::string& HexStringToDecrypt,
                           const std::string& DecryptKey) const;
};

}  // namespace tavo
