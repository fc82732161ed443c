/*
 * Builds the request window's boxes from stored rows and reads the choice back as an entry's
 * value. Each builder marks the first entry that matches the stored value; they differ in what
 * happens when nothing matches. `ChosenValue` is the single way back from a box, and both
 * `FormatToWrite` and `Refusal` rest on it.
 */
#include "reports/forms/CDistRequestChoices.h"

#include <map>

#include "users/MUserIds.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Reads a leading whole number, so "3 x" gives 3. Text without one, empty text included, gives 0
// and raises nothing.
int32_t WholeNumber(const std::string& text) {
    try {
        return static_cast<int32_t>(std::stol(vb::Trim(text)));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

CDistRequestChoices::Box CDistRequestChoices::Formats(const std::vector<Entry>& types,
                                                      int32_t format) {
    Box box;
    const int32_t wanted = format == 0 ? 1 : format;
    for (const Entry& type : types) {
        // The size before the push is the index the entry is about to get; the test on `chosen`
        // lets the first match win.
        if (box.chosen < 0 && WholeNumber(type.value) == wanted)
            box.chosen = static_cast<int>(box.entries.size());
        box.entries.push_back({type.text, type.value});
    }
    // There is no fallback to the first entry here, unlike in the other boxes, so an unknown
    // format does not silently become another one.
    return box;
}

CDistRequestChoices::Box CDistRequestChoices::Ids(const std::vector<std::string>& ids,
                                                  const std::string& stored) {
    Box box;
    const std::string id = vb::Trim(stored);
    for (const std::string& listed : ids) {
        if (box.chosen < 0 && !id.empty() && listed == id)
            box.chosen = static_cast<int>(box.entries.size());
        box.entries.push_back({listed, listed});
    }
    if (box.chosen < 0 && !id.empty()) {
        box.entries.push_back({id, id});
        box.chosen = static_cast<int>(box.entries.size()) - 1;
    }
    // Reached with no choice only when there is no stored id, since an unlisted id was added and
    // chosen above.
    if (box.chosen < 0 && !box.entries.empty()) box.chosen = 0;
    return box;
}

CDistRequestChoices::Box CDistRequestChoices::Users(const std::vector<User>& users,
                                                    const std::string& stored) {
    std::vector<User> entries = users;
    // Trimming only decides whether an id is given; the lookup below gets `stored` with its
    // blanks, which can tell two users apart.
    const bool given = !vb::Trim(stored).empty();
    std::string chosen;
    if (given) {
        std::vector<std::string> keys;
        for (const User& user : users) keys.push_back(user.key);
        const std::vector<std::string> matching = MUserIds::Matching(keys, stored);
        chosen = matching.size() == 1 ? matching.front() : stored;
        if (matching.size() != 1) entries.push_back({stored, ""});
    }
    std::map<std::string, int> alike;
    // Counted in a pass of its own, after any added entry, so that the first of two look-alikes is
    // already shown in quotes. Keys "carol" and "carol " both count under "carol", giving 2.
    for (const User& user : entries) ++alike[vb::Trim(user.key)];
    Box box;
    for (const User& user : entries) {
        const std::string name = vb::Trim(user.fullName);
        std::string text = vb::Trim(user.key);
        if (alike[text] > 1) text = "'" + user.key + "'" + (name.empty() ? "" : " - " + name);
        if (given && box.chosen < 0 && user.key == chosen)
            box.chosen = static_cast<int>(box.entries.size());
        box.entries.push_back({text, user.key});
    }
    if (box.chosen < 0 && !box.entries.empty()) box.chosen = 0;
    return box;
}

CDistRequestChoices::Box CDistRequestChoices::Reports(
    const std::vector<std::vector<std::string>>& reports, int32_t reportId) {
    Box box;
    for (const auto& report : reports) {
        // Each report must hold at least three texts: id, file and name.
        if (box.chosen < 0 && WholeNumber(report[0]) == reportId)
            box.chosen = static_cast<int>(box.entries.size());
        box.entries.push_back({report[0] + " - " + report[1] + " - " + report[2], report[0]});
    }
    if (box.chosen < 0 && !box.entries.empty()) box.chosen = 0;
    return box;
}

std::string CDistRequestChoices::ChosenValue(const Box& box) {
    if (box.chosen < 0 || box.chosen >= static_cast<int>(box.entries.size())) return {};
    return box.entries[static_cast<std::size_t>(box.chosen)].value;
}

int32_t CDistRequestChoices::FormatToWrite(const Box& formats) {
    return WholeNumber(ChosenValue(formats));
}

std::string CDistRequestChoices::Refusal(const Box& reports, const Box& idBox, bool group) {
    // An entry with an empty value is refused just as an empty box is. The report is checked
    // first, so its message wins when both are missing.
    if (ChosenValue(reports).empty()) return "There is no report to send: the Report box is empty.";
    if (ChosenValue(idBox).empty())
        return group ? "There is no user group to send to: the User group box is empty."
                     : "There is no user to send to: the User box is empty.";
    return {};
}

}  // namespace tavo
