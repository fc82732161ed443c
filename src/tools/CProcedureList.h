#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ado/Catalog.h"
#include "ado/Parameter.h"

namespace tavo {

/// The stored procedures of the runner: one entry per procedure of the
/// catalog's list (names beginning "dt_" left out), each with its display
/// name (the catalog name without its ";n" suffix), its discovered parameters
/// and its number of input parameters. Entries are numbered from 1; the list
/// item of entry i has the key "SP#" + i.
class CProcedureList {
  public:
    struct Entry {
        /// The catalog's name with its ";n" suffix.
        std::string CatalogName;
        std::string Schema;
        std::string DisplayName;
        long InputCount = 0;
        std::vector<ado::Parameter> Parameters;
    };

    static constexpr const char* NoneText = "No stored procedures available.";
    static constexpr const char* ActiveValueName = "ActiveSP";
    static constexpr const char* PlaceholderKey = "SP#1";

    /// Takes the procedures in the catalog's order (by name), leaving out
    /// names beginning "dt_" (exactly, letter case counts), the product's own
    /// functions (schemas "pg_catalog" and "information_schema", in any
    /// letter case) and a name equal to the one taken before.
    void Fill(const std::vector<ado::CatalogProcedure>& procedures);
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    /// The entry of a list key, or nullptr (the placeholder, or a key naming no entry).
    const Entry* EntryOfKey(const std::string& key) const;

    static std::string Key(std::size_t number);
    /// Everything before the last ";" (the whole name when it has none).
    static std::string DisplayName(const std::string& catalogName);
    /// The remembered value's name of a parameter: display name + "::" + parameter.
    static std::string ValueName(const std::string& displayName, const std::string& parameter);
    /// The key to select after a fill: the entry of `previousCatalogName`
    /// (the procedure selected before a refresh) when it is still listed, else
    /// the first entry whose display name is `activeSP`, else "" (the first item).
    std::string KeyToSelect(const std::string& previousCatalogName, const std::string& activeSP) const;
    /// The command text of an entry: its schema and name quoted ("[dbo].[name]"
    /// on SQL Server, "schema"."name" elsewhere) and the ";n" suffix.
    static std::string CommandText(const Entry& entry, bool sqlServer);
    /// The value sent for a cell's trimmed text: the text, or Null for an
    /// empty cell of a parameter whose type holds no characters.
    static vb::Variant ValueOfCell(const ado::Parameter& parameter, const std::string& text);

  private:
    std::vector<Entry> entries_;
};

}  // namespace tavo
