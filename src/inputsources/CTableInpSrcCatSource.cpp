/*
 * Files input sources under categories in a membership table and carries that table to and from a
 * text file. The database methods test the references they need, then run their SQL inside
 * Guarded; writes end with Tested, which decides the result. Ids pass through NormalizedId before
 * AddSource or RemoveSource compares them, so one source has one spelling in the table.
 * BatchLoadFromFile resolves each path through a CTableInpSrcCategory and files the group with
 * AddSource, while BatchUnloadToFile writes the same three-line groups from a CInpSrcCategoryTree.
 */
#include "inputsources/CTableInpSrcCatSource.h"

#include <span>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "inputsources/CInpSrcCategoryTree.h"
#include "inputsources/CInpSrcExportFile.h"
#include "inputsources/CInpSrcManager.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/MInpSrcText.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// A null or closed recordset counts as having no row, so Eof is asked only of an open one. It
// serves as the end test of the read loops too.
bool HasRow(const std::shared_ptr<ado::Recordset>& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Eof();
}

std::string Text(ado::Recordset& rs, const char* name) {
    return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(name)));
}

}  // namespace

// Index 0 is the membership table and 1 the category table, the reverse of CTableInpSrcCategory;
// SQL moved between the two classes must swap the indexes.
CTableInpSrcCatSource::CTableInpSrcCatSource()
    : tables_{CTableManager().GetTableName(EAdminTable_InpSrcCategorySource),
              CTableManager().GetTableName(EAdminTable_InpSrcCategory)} {}

void CTableInpSrcCatSource::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, std::span<std::string>(tables_));
}

// "{ab-1}", "ab-1" and "AB-1" all give "AB-1".
std::string CTableInpSrcCatSource::NormalizedId(const std::string& SrcUID) {
    return vb::UCase(CInpSrcManager::StripBraces(SrcUID));
}

bool CTableInpSrcCatSource::AddSource(int32_t CategoryUID, const std::string& SrcUID,
                                      const std::string& Description,
                                      const std::string& TargetMachine) {
    if (!CheckReferences()) return false;
    const std::string key = NormalizedId(SrcUID);
    // The lengths are tested before any SQL runs, and the first text that is too long gives the
    // message. The id is measured in its stored form, without braces.
    for (const auto& [text, what] :
         {std::pair{&key, "input source id"}, std::pair{&Description, "description"},
          std::pair{&TargetMachine, "machine name"}}) {
        lastErrorMessage_ = MInpSrcText::TooLong(*text, what);
        if (!lastErrorMessage_.empty()) return false;
    }
    return Guarded([&] {
        // Never into a category another administrator removed: the
        // membership would belong to no category of the tree.
        if (CategoryUID != 0 &&
            !HasRow(conn_->Execute("SELECT CategoryUID FROM " + tables_[1] +
                                   " WHERE CategoryUID=" + std::to_string(CategoryUID)))) {
            lastErrorMessage_ = "Category " + std::to_string(CategoryUID) + " no longer exists.";
            return false;
        }
        const std::string where = " WHERE CategoryUID=" + std::to_string(CategoryUID) +
                                  " AND SrcUID=" + MSqlText::Literal(key);
        const std::string description = MSqlText::Literal(Description);
        const std::string machine = MSqlText::Literal(TargetMachine);
        // Looking first keeps one row per category and id: filing again only refreshes the
        // description and machine. The category is part of the test, so filing the source under a
        // second category adds a row and leaves the first.
        if (HasRow(conn_->Execute("SELECT * FROM " + tables_[0] + where))) {
            Execute("UPDATE " + tables_[0] + " SET Description=" + description +
                    ", TargetMachine=" + machine + " WHERE CategoryUID=" +
                    std::to_string(CategoryUID) + " AND  SrcUID=" + MSqlText::Literal(key));
        } else {
            Execute("INSERT INTO " + tables_[0] +
                    " (CategoryUID, SrcUID, Description, TargetMachine) VALUES (" +
                    std::to_string(CategoryUID) + ", " + MSqlText::Literal(key) + ", " +
                    description + ", " + machine + ")");
        }
        return Tested();
    });
}

bool CTableInpSrcCatSource::BatchLoadFromFile(const std::string& FileName) {
    if (!CheckReferences()) return false;
    CTableInpSrcCategory categories;
    // The lookup works on the same connection and settings, so its table names carry the same
    // prefix as the ones used here.
    categories.SetAdoConnectionRef(conn_);
    categories.SetConfigSettingsRef(settings_);
    std::vector<std::string> lines;
    if (!MInpSrcText::ReadLines(FileName, lines, lastErrorMessage_)) return false;
    std::size_t at = 0;
    std::string path;
    // Past the end it gives "" instead of reading beyond the vector, so a file that stops after
    // "{A1}" files A1 with empty description and machine.
    const auto next = [&] { return at < lines.size() ? lines[at++] : std::string(); };
    bool loaded = true;
    while (loaded && at < lines.size()) {
        const std::string line = next();
        if (vb::Trim(line).empty()) continue;
        if (line.starts_with('\\')) {
            // Stays in force for every following group until the next path line.
            path = line;
            continue;
        }
        // Header lines and stray text end here. The description and machine of a group do not,
        // since they are taken together with its id line below.
        if (!line.starts_with('{')) continue;
        // Only a lone "{" is this short. Its size less 2 would wrap around, being unsigned, and
        // the group would be filed under an empty id.
        if (line.size() < 2) {
            // The id is the line without its first and last characters.
            const vb::RuntimeError error(vb::ErrInvalidProcedureCall,
                                         "Invalid procedure call or argument");
            lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&error, nullptr);
            loaded = false;
            break;
        }
        // "{A1}" has 4 characters, so 2 are taken from position 1: "A1".
        const std::string id = line.substr(1, line.size() - 2);
        // Both lines are taken before the category is looked up. Otherwise a passed-over group
        // would leave them to the loop, where a machine such as "\\HOST" would be read as a new
        // path.
        const std::string description = next();
        const std::string machine = next();
        const long category = categories.GetCategoryIdFromPath(path);
        if (category <= 0) continue;
        loaded = AddSource(static_cast<int32_t>(category), id, description, machine);
    }
    return loaded;
}

bool CTableInpSrcCatSource::BatchUnloadToFile(const std::string& FileName) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        CInpSrcCategoryTree tree;
        // The category table goes first, then the membership table, hence index 1 before 0.
        tree.Read(*conn_, tables_[1], tables_[0]);
        return CInpSrcExportFile::Export(
            FileName, "# Automated Export of Input Sources",
            [&](CInpSrcExportFile& file) {
                for (const CInpSrcCategoryTree::Node& node : tree.Nodes()) {
                    // Tested before CategoryUID is read through it below.
                    if (!node.category) continue;
                    const auto members = tree.Members(node.category->CategoryUID);
                    // The path is written only when a group follows, as the load needs it for
                    // nothing else.
                    if (members.empty()) continue;
                    if (!file.WriteLine(node.path,
                                        CInpSrcExportFile::UnwritableCategory(node.path)))
                        return false;
                    for (const CInpSrcCategoryTree::Member* member : members) {
                        const std::string unwritable =
                            "Input source '" + member->SrcUID + "' of category '" + node.path +
                            "' contains characters that cannot be written to the file.";
                        // Ids are stored bare, and the load knows a group by its "{", so the
                        // braces return here. An empty description or machine is still written as
                        // a line, because the load counts lines to find the next group.
                        if (!file.WriteLine("{" + member->SrcUID + "}", unwritable) ||
                            !file.WriteLine(member->Description, unwritable) ||
                            !file.WriteLine(member->TargetMachine, unwritable))
                            return false;
                    }
                }
                return true;
            },
            lastErrorMessage_);
    });
}

bool CTableInpSrcCatSource::RemoveSource(int32_t CategoryUID, const std::string& SrcUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // The number of rows deleted is not looked at, so removing a membership that does not
        // exist is no failure by itself.
        Execute("DELETE FROM " + tables_[0] + " WHERE CategoryUID=" + std::to_string(CategoryUID) +
                " AND SrcUID=" + MSqlText::Literal(NormalizedId(SrcUID)));
        return Tested();
    });
}

bool CTableInpSrcCatSource::RemoveAllSources() {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // Without a WHERE, so the members of the root go as well.
        Execute("DELETE FROM " + tables_[0]);
        return Tested();
    });
}

bool CTableInpSrcCatSource::GetSourceListForCategory(
    int32_t CategoryUID, long& ListValueCnt, std::vector<std::vector<std::string>>& ListValues) {
    // Emptied before the connection is tested, so a refused call does not leave the rows of an
    // earlier one.
    ListValues.clear();
    ListValueCnt = 0;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[0] +
                                 " WHERE CategoryUID=" + std::to_string(CategoryUID));
        for (; HasRow(rs); rs->MoveNext()) {
            ListValues.push_back(
                {Text(*rs, "SrcUID"), Text(*rs, "Description"), Text(*rs, "TargetMachine")});
            ++ListValueCnt;
        }
        return true;
    });
}

}  // namespace tavo
