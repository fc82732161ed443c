/*
 * Turns a catalog's procedures into numbered entries, and turns keys, names and cell texts back
 * into what a call needs. Fill builds the entries, Key and EntryOfKey convert between a position
 * and a list key, and CommandText and ValueOfCell prepare the text and values for the database. A
 * key is only a position, so it is meaningful no longer than until the next Fill or Clear.
 */
#include "tools/CProcedureList.h"

#include <algorithm>
#include <cctype>

namespace tavo {

namespace {

std::string Quoted(const std::string& part, char open, char close) {
    std::string out(1, open);
    for (char c : part) {
        out += c;
        // Doubling the closing character keeps it part of the name: "a]b" becomes "[a]]b]".
        if (c == close) out += close;
    }
    return out + close;
}

bool HoldsCharacters(ado::DataTypeEnum type) {
    switch (type) {
        case ado::adChar:
        case ado::adVarChar:
        case ado::adLongVarChar:
        case ado::adWChar:
        case ado::adVarWChar:
        case ado::adLongVarWChar:
        case ado::adBSTR:
            return true;
        default:
            return false;
    }
}

/// The schemas that hold the database product's own functions, not the
/// database's: PostgreSQL's catalog and the standard information schema.
bool IsSystemSchema(const std::string& schema) {
    std::string lower = schema;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "pg_catalog" || lower == "information_schema";
}

}  // namespace

void CProcedureList::Fill(const std::vector<ado::CatalogProcedure>& procedures) {
    entries_.clear();
    std::string previous;
    bool first = true;
    for (const ado::CatalogProcedure& procedure : procedures) {
        if (procedure.Name.compare(0, 3, "dt_") == 0 || IsSystemSchema(procedure.Schema)) continue;
        // Since previous holds the last name taken, only neighbouring repeats are dropped and the
        // first of them wins. The flag keeps an empty opening name from matching the initial empty
        // text.
        if (!first && procedure.Name == previous) continue;
        first = false;
        previous = procedure.Name;
        Entry entry;
        entry.CatalogName = procedure.Name;
        entry.Schema = procedure.Schema;
        entry.DisplayName = DisplayName(procedure.Name);
        entry.Parameters = procedure.Parameters;
        entry.InputCount = static_cast<long>(
            std::count_if(entry.Parameters.begin(), entry.Parameters.end(),
                          [](const ado::Parameter& p) { return p.Direction() == ado::adParamInput; }));
        entries_.push_back(std::move(entry));
    }
}

// The pointer leads into entries_ and must not be used after the next Fill or Clear.
const CProcedureList::Entry* CProcedureList::EntryOfKey(const std::string& key) const {
    // At most nine digits reach stoul, so the number cannot overflow.
    if (key.size() <= 3 || key.size() > 12) return nullptr;
    const std::string digits = key.substr(3);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return nullptr;
    const std::size_t number = std::stoul(digits);
    // "SP#1" gives the first entry, but nullptr while the list is empty; that is how the
    // placeholder, which has the same key, names no entry.
    if (number == 0 || number > entries_.size()) return nullptr;
    return &entries_[number - 1];
}

std::string CProcedureList::Key(std::size_t number) {
    return "SP#" + std::to_string(number);
}

std::string CProcedureList::DisplayName(const std::string& catalogName) {
    const auto cut = catalogName.rfind(';');
    return cut == std::string::npos ? catalogName : catalogName.substr(0, cut);
}

std::string CProcedureList::ValueName(const std::string& displayName, const std::string& parameter) {
    return displayName + "::" + parameter;
}

// The name activeSP is looked at only when previousCatalogName is empty; a previous name that is
// not listed gives an empty key at once.
std::string CProcedureList::KeyToSelect(const std::string& previousCatalogName,
                                        const std::string& activeSP) const {
    if (!previousCatalogName.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].CatalogName == previousCatalogName) return Key(i + 1);
        return {};
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].DisplayName == activeSP) return Key(i + 1);
    return {};
}

std::string CProcedureList::CommandText(const Entry& entry, bool sqlServer) {
    const char open = sqlServer ? '[' : '"';
    const char close = sqlServer ? ']' : '"';
    std::string text;
    if (!entry.Schema.empty()) text = Quoted(entry.Schema, open, close) + ".";
    text += Quoted(entry.DisplayName, open, close);
    // The suffix has to stay outside the quotes, or it would become part of the name: "get;2" in
    // schema "dbo" gives "[dbo].[get];2" on SQL Server.
    if (entry.DisplayName.size() < entry.CatalogName.size())
        text += entry.CatalogName.substr(entry.DisplayName.size());
    return text;
}

vb::Variant CProcedureList::ValueOfCell(const ado::Parameter& parameter, const std::string& text) {
    // For a character type an empty text is a value in its own right and is kept; an empty cell of
    // an integer parameter becomes Null.
    if (text.empty() && !HoldsCharacters(parameter.Type())) return vb::Variant::Null();
    return vb::Variant(text);
}

}  // namespace tavo
