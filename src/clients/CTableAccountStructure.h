#pragma once

#include <string>
#include <vector>

#include "clients/CTableFrame.h"
#include "vb/Variant.h"

namespace tavo {

/// Account code structures, table `TAVOConfigAccountLevel`: how an account
/// code is cut into levels. A structure is a name with a start offset into
/// the code and, per level (1, 2, ...), a description and the cumulative
/// length of the code from the offset to the end of that level. User groups
/// point to structures by name (`TAVOUserGroupAccountStructure`).
///
/// Level lists are Variant arrays (column, row) from 1: column 1 the
/// cumulative length, column 2 the description; row n is level n.
///
/// Writes run in one transaction (a savepoint inside a caller's): after a
/// failure both tables are as before. Without a connection a member fails
/// with "The ADO Connection reference has not been set."; the writers also
/// need the configuration object.
class CTableAccountStructure : public CTableFrame {
  public:
    CTableAccountStructure();
    ~CTableAccountStructure();

    /// Replaces every level of the structure by the first `ListCnt` rows of
    /// `List`, numbered 1 to `ListCnt` with `StartOffset` on each. "Account
    /// Structure Name cannot be blank.", "Start Offset must be between 1 and
    /// 128.", "Level length must be numeric." (nothing written).
    bool DefineAccountStructure(const std::string& AccountStructureName, long StartOffset,
                                const vb::Variant& List, long ListCnt);
    /// The editor's write of a structure it read as `ReadOffset` and the
    /// first `ReadCnt` rows of `ReadList` (as `GetAccountStructure` gives
    /// them). The levels are one whole, each full length counting the levels
    /// before it: the save goes on only while the stored offset and levels
    /// are still those read, and then stores the first `ListCnt` rows of
    /// `List` as levels 1 to `ListCnt` with `StartOffset` on each. A save
    /// that changes nothing writes nothing and is refused only when the
    /// structure is gone. Refused, nothing written: "Account code
    /// structure '<name>' was changed by another administrator; reopen it.";
    /// "The account code structure '<name>' no longer exists." when it was
    /// read with levels and has none now; "Account Code Structure '<name>'
    /// already exists." when it was read without levels and has some now.
    /// Checks as `DefineAccountStructure`.
    bool UpdateAccountStructureChanges(const std::string& AccountStructureName, long ReadOffset,
                                       const vb::Variant& ReadList, long ReadCnt, long StartOffset,
                                       const vb::Variant& List, long ListCnt);
    /// Reads the start offset and the levels by level number (descriptions
    /// trimmed). A name without rows gives True, offset 0 and no rows.
    bool GetAccountStructure(const std::string& AccountStructureName, long& StartOffset,
                             vb::Variant& List, long& ListCnt);
    /// The names of all structures, as stored, in a list from 1.
    bool GetAccountStructureList(vb::Variant& List, long& ListCnt);
    /// Deletes the structure. When user groups use it, asks first (Yes/No,
    /// No by default); No fails with "User cancelled account code structure
    /// deletion.", Yes deletes their links too.
    bool RemoveAccountStructure(const std::string& AccountStructureName);
    /// Renames the structure in both tables. A new name that another
    /// structure has (trimmed, in any case) is refused with "Account Code
    /// Structure '<new name>' already exists.".
    bool RenameAccountStructure(const std::string& OldAccountStructureName,
                                const std::string& NewAccountStructureName);

  private:
    enum TableIndex : int { LevelTable, LinkTable };
    struct Level {
        long length;
        std::string description;
        bool operator==(const Level&) const = default;
    };
    bool CheckName(const std::string& name, const char* blankText);
    /// Replaces the structure's levels by `levels`, numbered from 1.
    void WriteLevels(const std::string& name, long startOffset, const std::vector<Level>& levels);
    /// The first `count` levels of a level list; "Level length must be numeric.".
    bool ReadLevels(const vb::Variant& list, long count, std::vector<Level>& levels);
};

}  // namespace tavo
