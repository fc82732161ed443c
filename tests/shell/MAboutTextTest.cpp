/*
 * Checks the text of the About box, which is put together from machine values, registered programs
 * and the open connection. The tests write uninstall entries or register a program first and then
 * look for the matching lines, because the text is built from what is found at the time of the
 * call. Missing pieces give a fixed wording or leave their line out. The last test covers starting
 * the system information program.
 */
#include "shell/MAboutText.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ado/Connection.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

void WriteUninstallValue(const std::string& entry, const std::string& name,
                         const std::string& value) {
    test::WriteMachineText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry,
                           name, value);
}

TEST(MAboutText, WithoutAnInstalledServerTheVersionIsUnknownAndNoDateIsShown) {
    const std::string text = MAboutText::Description(nullptr, false, vb::Date::NoDate());
    // Without a connection the database section is left out altogether, while a missing install
    // version and update date still get a wording of their own.
    EXPECT_NE(text.find("Install Version: Unknown\n"), std::string::npos);
    EXPECT_EQ(text.find("Install Date: "), std::string::npos);
    EXPECT_NE(text.find("Date of Last Update Applied: No updates applied"), std::string::npos);
    EXPECT_EQ(text.find("ADO Version: "), std::string::npos);
    EXPECT_NE(text.find("TAVOBILL not installed"), std::string::npos);
}

TEST(MAboutText, TheServerEntryWithTheLatestInstallDateWins) {
    WriteUninstallValue("{A}", "DisplayName", "TAVO Server");
    WriteUninstallValue("{A}", "DisplayVersion", "4.0");
    WriteUninstallValue("{A}", "InstallDate", "20240105");
    // The lower-case name must still match, and 20250320 is later than 20240105, so this entry
    // wins over the first.
    WriteUninstallValue("{B}", "DisplayName", "tavo server");
    WriteUninstallValue("{B}", "DisplayVersion", "4.1");
    WriteUninstallValue("{B}", "InstallDate", "20250320");
    WriteUninstallValue("{C}", "DisplayName", "Other Product");
    // This date is the latest of the three, but the entry belongs to another product and must not
    // be chosen.
    WriteUninstallValue("{C}", "InstallDate", "20991231");
    const auto server = MAboutText::FindInstalledServer();
    EXPECT_EQ(server.version, "4.1");
    EXPECT_EQ(server.installDate, "20250320");
    const std::string text = MAboutText::Description(nullptr, true, vb::DateSerial(2026, 1, 2));
    EXPECT_NE(text.find("Install Date: 03/20/2025\n"), std::string::npos);
    EXPECT_EQ(text.find("No updates applied"), std::string::npos);
}

TEST(MAboutText, AMissingEngineSaysSoInsteadOfRepeatingTheOneBefore) {
    test::RegisterProgram("TAVOACCT.TAVOACCT", "/bin/true", "4.1.2200.0");
    EXPECT_EQ(MAboutText::EngineLine("TAVOACCT ", "TAVOACCT.TAVOACCT"),
              "TAVOACCT 4.1.2200.0 stored at '/bin/true'");
    // Asked right after an engine that was found, so a version or path carried over from that call
    // would show here.
    EXPECT_EQ(MAboutText::EngineLine("TAVOBILL ", "TAVOBILL.TAVOBILL"), "TAVOBILL not installed");
}

TEST(MAboutText, TheDatabaseSectionNamesTheProductOfTheOpenConnection) {
    test::TestDatabase db(test::DbKind::SQLite);
    const auto connection = db.Open();
    const std::string section = MAboutText::DatabaseSection(connection);
    EXPECT_TRUE(section.starts_with("\n\nADO Version: ")) << section;
    EXPECT_NE(section.find("DBMS Name: SQLite\n"), std::string::npos) << section;
    EXPECT_NE(section.back(), '\n');
    // A connection that was never opened gives an empty section rather than headings without
    // values.
    EXPECT_EQ(MAboutText::DatabaseSection(std::make_shared<ado::Connection>()), "");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(MAboutText, SystemInformationStartsOnlyAProgramNamedByAbsolutePath) {
    EXPECT_FALSE(MAboutText::StartSystemInformation());
    // A bare name could be found through the search path, so it is refused even though such a
    // program exists. The same program given as /bin/true is started.
    test::WriteMachineText("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "true");
    EXPECT_FALSE(MAboutText::StartSystemInformation());
    test::WriteMachineText("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "/bin/true");
    EXPECT_TRUE(MAboutText::StartSystemInformation());
}

}  // namespace
}  // namespace tavo
