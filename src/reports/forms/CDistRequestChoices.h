#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

/// The entries of the distribution request window's boxes and what OK takes
/// from them. Every entry keeps its exact value (a format's TypeID, a user or
/// group id, a report id), so nothing is read back from a shown text or a
/// position.
class CDistRequestChoices {
  public:
    struct Entry {
        std::string text;
        std::string value;
    };
    struct Box {
        std::vector<Entry> entries;
        /// The chosen entry; -1 for none.
        int chosen = -1;
    };

    /// A user of the user box: the key `CTableUserGroup::GetUserList` gives
    /// him (his stored id, see `MUserIds::ListKeys`) and his full name.
    struct User {
        std::string key;
        std::string fullName;
    };

    /// Distribution types (TypeID, TypeValue) in the store's order; the entry
    /// whose TypeID equals `format` (0 counts as 1) is chosen, none when no
    /// type has it.
    static Box Formats(const std::vector<Entry>& types, int32_t format);
    /// Group ids in the store's order; the stored id (trimmed) is
    /// chosen. A stored id that is no longer listed is added as an entry of
    /// its own and chosen, so OK writes it back unchanged; without a stored id
    /// the first entry is chosen.
    static Box Ids(const std::vector<std::string>& ids, const std::string& stored);
    /// Users in the store's order, each entry's value his key, so that `carol`
    /// and an older `carol ` are two entries and OK writes the one chosen. An
    /// entry shows the id trimmed; entries that would show one text show the
    /// id in quotes, blanks and all, and the full name ("'carol ' - Carol
    /// Blank"). The request's user as the column holds it (`stored`) chooses
    /// the one entry `MUserIds::Matching` finds for it. A stored id that finds
    /// none, or more than one, is added as an entry of its own and chosen, so
    /// OK writes it back unchanged; without a stored id the first entry is
    /// chosen.
    static Box Users(const std::vector<User>& users, const std::string& stored);
    /// Reports (id, file, name) in name order, shown "id - file - name"; the
    /// stored report is chosen, else the first.
    static Box Reports(const std::vector<std::vector<std::string>>& reports, int32_t reportId);

    /// The chosen entry's value; "" when none is chosen.
    static std::string ChosenValue(const Box& box);
    /// The format OK writes: the chosen type's TypeID, 0 when none is chosen.
    static int32_t FormatToWrite(const Box& formats);
    /// Why OK cannot write the request ("" when it can): no report, or no
    /// entry in the chosen user or group box.
    static std::string Refusal(const Box& reports, const Box& idBox, bool group);
};

}  // namespace tavo
