#include "MArchiveContents.h"

#include <pugixml.hpp>

#include <sstream>

#include "vb/Cp1252.h"

namespace tavo::MArchiveContents {
namespace {

std::string LocalName(const pugi::xml_node& node) {
    const std::string name = node.name();
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::string Write(const std::vector<CLoadArchiveEntry>& entries,
                  const std::string& databaseIdentity) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Loads xmlns=\"";
    out += kNamespace;
    out += "\"";
    // The identity is a text of hexadecimal digits; anything else is not written.
    if (!databaseIdentity.empty() &&
        databaseIdentity.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        out += " DatabaseIdentity=\"" + databaseIdentity + "\"";
    out += ">\r\n";
    for (const auto& entry : entries) out += entry.XMLSerialize();
    out += "</Loads>\r\n";
    return out;
}

bool IsValidUtf8(const std::string& bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool Read(const std::string& bytes, std::vector<CLoadArchiveEntry>& entries, std::string& error,
          std::string* databaseIdentity) {
    entries.clear();
    if (databaseIdentity) databaseIdentity->clear();
    const std::string text = IsValidUtf8(bytes) ? bytes : vb::Cp1252ToUtf8(bytes);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("it is not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ").";
        return false;
    }
    const pugi::xml_node loads = doc.find_node([](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && LocalName(n) == "Loads";
    });
    if (!loads) {
        error = "it has no Loads element.";
        return false;
    }
    if (databaseIdentity) *databaseIdentity = loads.attribute("DatabaseIdentity").value();
    for (const pugi::xml_node child : loads.children()) {
        if (child.type() != pugi::node_element) continue;
        std::ostringstream xml;
        child.print(xml, "", pugi::format_raw);
        CLoadArchiveEntry entry;
        if (!entry.XMLDeserialize(xml.str(), error)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace tavo::MArchiveContents
