#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The rows of the Database Table Manager window: 51 of the 52 product tables
/// (the Reporting Services report table is not listed) in a fixed order,
/// with the window's own display names and the row keys "T#" + id.
class CTableManagerRows {
  public:
    struct Row {
        long id;
        const char* name;
    };
    static constexpr const char* SelectAllCaption = "Select all tables";
    static constexpr const char* UnselectAllCaption = "Unselect all tables";

    /// The rows in list order.
    static const std::vector<Row>& Rows();
    /// "T#" + id.
    static std::string Key(long id);
    /// The id of a row key; 0 for a key that is not "T#" + a number.
    static long IdOfKey(const std::string& key);
    /// The ids of the checked rows (`checked[i]` for row i), in list order.
    static std::vector<long> CheckedIds(const std::vector<bool>& checked);
    /// The select-all button after a press: Unselect when its caption was
    /// exactly SelectAllCaption (every row is then checked), else Select
    /// (every row unchecked). `checkAll` says which.
    static std::string NextSelectCaption(const std::string& caption, bool& checkAll);
};

}  // namespace tavo
