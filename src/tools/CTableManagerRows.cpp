/*
 * Holds the fixed list of table rows with their ids and captions, and converts between ids, tree
 * keys and check marks. Key and IdOfKey are each other's inverse for the listed ids, and
 * CheckedIds relies on the order of Rows.
 */
#include "CTableManagerRows.h"

#include <cctype>

namespace tavo {

// The order is that of display, not of the ids: 14 stands before 13, 49 to 52 follow 34, and 30 is
// not used. A position must therefore not be taken for an id.
const std::vector<CTableManagerRows::Row>& CTableManagerRows::Rows() {
    static const std::vector<Row> rows = {
        {1, "Audit - Client"},
        {2, "Audit - Client Contact"},
        {3, "Audit - Client Contact Number"},
        {4, "Audit - Rate"},
        {5, "Audit - Transaction"},
        {6, "Calendar"},
        {7, "Client"},
        {8, "Client Budget"},
        {9, "Client Contact"},
        {10, "Client Contact Number"},
        {11, "Configuration - General"},
        {12, "Configuration - Account Levels"},
        {14, "CPU Normalization"},
        {13, "Configuration Options"},
        {15, "Detail"},
        {17, "DetailIdent"},
        {16, "Ident"},
        {18, "Headline"},
        {19, "Input Sources Machine List"},
        {20, "Input Sources Category"},
        {21, "Input Sources Category Mapping"},
        {22, "Language"},
        {23, "Load Tracking"},
        {24, "Rate"},
        {25, "Rate Group"},
        {26, "Rate Identifiers"},
        {27, "Rate to Rate Group"},
        {28, "Rate Shift"},
        {29, "Report"},
        {31, "Report Group"},
        {32, "Report Start"},
        {33, "Report to Report Group"},
        {34, "Report Custom Fields"},
        {49, "Report Distribution Cycle"},
        {50, "Report Distribution"},
        {51, "Report Distribution Parm"},
        {52, "Report Distribution Type"},
        {35, "Resource Utilization"},
        {36, "Summary"},
        {37, "Summary Daily"},
        {38, "Summary to Detail"},
        {39, "Transaction"},
        {40, "User"},
        {41, "User Configuration Options"},
        {42, "User Favorites"},
        {43, "User Group"},
        {44, "User Group Configuration Options"},
        {45, "User to User Group"},
        {46, "User Group to Account Code"},
        {47, "User Group To Report"},
        {48, "User Group Account Structure"},
    };
    return rows;
}

std::string CTableManagerRows::Key(long id) {
    return "T#" + std::to_string(id);
}

// Gives 0, which no row has as its id, for text that is not a key: "T#14" gives 14, "T#" and
// "T#-1" give 0. Whether a row has the id is not checked.
long CTableManagerRows::IdOfKey(const std::string& key) {
    // At most ten digits pass, which a 64-bit long can hold, so stol does not throw there.
    if (key.size() < 3 || key.compare(0, 2, "T#") != 0 || key.size() > 12) return 0;
    for (std::size_t i = 2; i < key.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return 0;
    return std::stol(key.substr(2));
}

// Flags match rows by position: flag 12 gives id 14. Flags beyond the rows are ignored, and
// missing ones count as unchecked.
std::vector<long> CTableManagerRows::CheckedIds(const std::vector<bool>& checked) {
    std::vector<long> ids;
    const auto& rows = Rows();
    for (std::size_t i = 0; i < checked.size() && i < rows.size(); ++i)
        if (checked[i]) ids.push_back(rows[i].id);
    return ids;
}

// The caption is the state: a caption other than SelectAllCaption sets checkAll to false and turns
// back to it.
std::string CTableManagerRows::NextSelectCaption(const std::string& caption, bool& checkAll) {
    checkAll = caption == SelectAllCaption;
    return checkAll ? UnselectAllCaption : SelectAllCaption;
}

}  // namespace tavo
