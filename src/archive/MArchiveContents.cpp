/*
 * Turns a list of load entries into the XML contents text of an archive and back. Writing joins
 * strings, with each entry serialising itself. Reading converts the bytes to UTF-8, parses them
 * with pugixml and hands each child element of `Loads` back to an entry as text.
 */
#include "MArchiveContents.h"

#include <pugixml.hpp>

#include <sstream>

#include "vb/Cp1252.h"

namespace tavo::MArchiveContents {
namespace {

// Cuts at the last colon, so "a:Loads" gives "Loads" and a prefixed root is still found.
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

bool Read(const std::string& bytes, std::vector<CLoadArchiveEntry>& entries, std::string& error,
          std::string* databaseIdentity) {
    entries.clear();
    if (databaseIdentity) databaseIdentity->clear();
    const std::string text = vb::DeclaredFileTextToUtf8(bytes);
    pugi::xml_document doc;
    // The text is already converted, so the encoding is fixed here and pugixml does not detect it
    // again.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // The offset counts bytes of the converted text, which can differ from the position in the
        // original bytes.
        error = std::string("it is not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ").";
        return false;
    }
    // Searches depth first and takes the first match, at whatever depth it lies.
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
        // Prints only this element, so a namespace declared on the root is not repeated in its
        // text.
        child.print(xml, "", pugi::format_raw);
        CLoadArchiveEntry entry;
        if (!entry.XMLDeserialize(xml.str(), error)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace tavo::MArchiveContents
