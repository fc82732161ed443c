#pragma once

#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"

namespace tavo::MArchiveContents {

/// The default namespace of the contents file's root element.
inline constexpr const char* kNamespace = "http://schemas.tavo.invalid/admin/archive/Contents.xsd";

/// The whole `Contents.xml` of an archive, UTF-8 bytes: the declaration, the
/// `Loads` root (with the attribute `DatabaseIdentity` when one of
/// hexadecimal digits is given: the identity of the database the loads come
/// from), each entry's `Load`
/// element in order, "</Loads>"; CR LF line ends.
std::string Write(const std::vector<CLoadArchiveEntry>& entries,
                  const std::string& databaseIdentity = "");

/// The entries of a contents file, in document order. The bytes are UTF-8
/// past a byte-order mark, else in the encoding the XML declaration names
/// when it names Windows-1252 (or ISO-8859-1), or UTF-8 and they are; else
/// UTF-8 when they are well-formed UTF-8 beyond ASCII, else Windows-1252 (an
/// archive written the old way) (vb::DeclaredFileTextToUtf8). Text that is
/// not XML, or has no `Loads` element, gives False with the reason in `error`
/// and no entries; an element that cannot be read gives False with its reason
/// (and the entries read before it).
/// `databaseIdentity`, when given, receives the root's `DatabaseIdentity`
/// ("" when it has none).
bool Read(const std::string& bytes, std::vector<CLoadArchiveEntry>& entries, std::string& error,
          std::string* databaseIdentity = nullptr);

}  // namespace tavo::MArchiveContents
