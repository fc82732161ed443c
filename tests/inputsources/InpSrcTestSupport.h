#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"

namespace tavo::test {

/// The lines of a CR LF export file after its three header lines, as bytes;
/// the first header line must be `Title`, and the file must open with the
/// UTF-8 byte-order mark exactly when `Utf8`.
inline std::vector<std::string> ExportBody(const std::filesystem::path& file,
                                           const std::string& Title, bool Utf8 = false) {
    std::string bytes = ReadFile(file);
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(bytes.starts_with(mark), Utf8) << file;
    if (bytes.starts_with(mark)) bytes.erase(0, mark.size());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    if (lines.size() < 3) {
        ADD_FAILURE() << "no header in " << file;
        return {};
    }
    EXPECT_EQ(lines[0], Title);
    EXPECT_TRUE(lines[1].starts_with("# Export Date/Time: ")) << lines[1];
    EXPECT_EQ(lines[2], "#");
    return {lines.begin() + 3, lines.end()};
}

/// Texts whose file must read back as they were written, and whether the
/// file is UTF-8 behind the byte-order mark: Windows-1252 bytes that would
/// read as UTF-8 ("É™" is C9 99, the UTF-8 of "ə"; a pasted "Ã©" is C3 A9,
/// the UTF-8 of "é") make it so.
struct ReadBackCase {
    const char* name;
    std::vector<std::string> texts;
    bool marked;
};
inline const std::vector<ReadBackCase>& ReadBackCases() {
    static const std::vector<ReadBackCase> cases = {
        {"CafeTrademark", {"New CAF\xC3\x89\xE2\x84\xA2 menu", "Plain"}, true},
        {"PastedMojibake", {"Names imported as \xC3\x83\xC2\xA9 ..."}, true},
        {"PastedName", {"M\xC3\x83\xC2\xBCller", "Plain"}, true},
        // "Café" in Windows-1252 is no UTF-8: the file stays in it.
        {"WithAWindows1252Text", {"M\xC3\x83\xC2\xBCller", "Caf\xC3\xA9"}, false},
        {"Ascii", {"Plain"}, false},
    };
    return cases;
}

/// The category and membership tables on a fresh database, with both data
/// classes set up on them.
class InpSrcTablesTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CreateTables(conn, settings,
                     {EAdminTable_InpSrcCategory, EAdminTable_InpSrcCategorySource});
        categories.SetAdoConnectionRef(conn);
        categories.SetConfigSettingsRef(settings.get());
        members.SetAdoConnectionRef(conn);
        members.SetConfigSettingsRef(settings.get());
    }
    /// Adds a category; its id.
    int32_t Add(int32_t parent, const std::string& name) {
        int32_t id = -1;
        EXPECT_TRUE(categories.AddCategory(parent, name, id)) << categories.LastErrorMessage();
        return id;
    }

    std::shared_ptr<CConfigSettings> settings;
    CTableInpSrcCategory categories;
    CTableInpSrcCatSource members;
    TempDir files;
};

}  // namespace tavo::test
