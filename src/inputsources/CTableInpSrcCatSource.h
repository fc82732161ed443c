#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CTableStore.h"

namespace tavo {

/// Which input sources are filed under which category, in
/// `TAVOInpSrcCategorySource` (`CategoryUID`, `SrcUID`, `Description`,
/// `TargetMachine`; one row per category and id; 0 is the root), with the
/// input-source file that lists each category's path followed by a group of
/// three lines per member ("{" + id + "}", description, machine). Ids are
/// stored without braces in upper case, and given in any case with or
/// without braces. The configured object prefix goes in front of the table
/// names once a configuration object is set.
///
/// `AddSource`, `RemoveSource`, `RemoveAllSources` and `BatchLoadFromFile`
/// need the connection and the configuration object, the other members the
/// connection only. A run-time error gives the library's "Err#" text; a write
/// that leaves a provider error without raising one gives False with no text.
class CTableInpSrcCatSource : public CTableStore {
  public:
    CTableInpSrcCatSource();
    CTableInpSrcCatSource(const CTableInpSrcCatSource&) = delete;
    CTableInpSrcCatSource& operator=(const CTableInpSrcCatSource&) = delete;

    void SetConfigSettingsRef(CConfigSettings* Settings);

    /// Files the input source under the category, or updates its description
    /// and machine there. A description or machine over 255 characters is
    /// refused ("The description is longer than 255 characters.", "The
    /// machine name is longer than 255 characters."); a category other than
    /// the root that has no row: "Category <id> no longer exists." and
    /// nothing filed.
    bool AddSource(int32_t CategoryUID, const std::string& SrcUID, const std::string& Description,
                   const std::string& TargetMachine);
    /// Reads an input-source file: a line beginning "\" is the current path,
    /// a line beginning "{" a group whose next two lines (as read; "" at the
    /// end of the file) are the description and the machine. Groups whose
    /// path names no category, and those before the first path, are passed
    /// over (no category is created); the first membership that cannot be
    /// written ends the load with its text, keeping those written before.
    bool BatchLoadFromFile(const std::string& FileName);
    /// Writes the three header lines, then for every category with members,
    /// depth first, its path and its members' groups; members of the root are
    /// not written. The file is written complete or not at all.
    bool BatchUnloadToFile(const std::string& FileName);
    bool RemoveSource(int32_t CategoryUID, const std::string& SrcUID);
    bool RemoveAllSources();
    /// The members of one category in the database's order: rows of {SrcUID,
    /// Description, TargetMachine}, a NULL as "".
    bool GetSourceListForCategory(int32_t CategoryUID, long& ListValueCnt,
                                  std::vector<std::vector<std::string>>& ListValues);

    /// The stored form of an id: one leading "{" and one trailing "}"
    /// removed, then upper-cased.
    static std::string NormalizedId(const std::string& SrcUID);

  private:
    std::string tables_[2];  // the membership table, then the category table
};

}  // namespace tavo
