// The labels CTest gives every test of the build: the folder below tests/
// that declares its program, and "postgres" where it needs the server.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "win/Process.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct ListedTest {
    std::string name;
    std::string program;
    std::set<std::string> labels;
};

/// Every test of the build as CTest lists it. CTest reads a copy of the
/// build's test files (they include the discovered tests of the build by
/// their full paths), so that the log it writes of the listing goes into the
/// copy, not over the log of a test run that may be going on in the build.
std::vector<ListedTest> ListedTests() {
    const test::TempDir copy;
    const fs::path build = TAVO_BINARY_DIR;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(build)) {
        if (entry.path().filename() != "CTestTestfile.cmake") continue;
        const fs::path target = copy.path() / entry.path().lexically_relative(build);
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
    }
    std::string out, err;
    int code = -1;
    EXPECT_EQ(win::Process::Run({TAVO_CTEST_COMMAND, "--test-dir", copy.path().string(), "-N",
                                 "--show-only=json-v1"},
                                out, err, code),
              0);
    EXPECT_EQ(code, 0) << err;
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(out), &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    std::vector<ListedTest> tests;
    for (const QJsonValue test : document.object().value("tests").toArray()) {
        ListedTest listed;
        listed.name = test["name"].toString().toStdString();
        const QJsonArray command = test["command"].toArray();
        if (!command.isEmpty()) listed.program = command.first().toString().toStdString();
        for (const QJsonValue property : test["properties"].toArray()) {
            if (property["name"].toString() != "LABELS") continue;
            for (const QJsonValue label : property["value"].toArray())
                listed.labels.insert(label.toString().toStdString());
        }
        tests.push_back(std::move(listed));
    }
    return tests;
}

/// The folder below tests/ whose program `program` is ("reports/forms" for
/// build/tests/reports/forms/test_reports_forms); "" for a program elsewhere.
std::string DeclaringFolder(const std::string& program) {
    const fs::path relative =
        fs::path(program).lexically_relative(fs::path(TAVO_BINARY_DIR) / "tests");
    if (relative.empty() || *relative.begin() == "..") return "";
    return relative.parent_path().generic_string();
}

// Each test carries the label of the folder that declares its program, and
// no other folder's: a name that two programs declare (a child process's
// entry in a shared source) would carry the label of the last folder read.
TEST(TestLabels, EachTestCarriesTheLabelOfTheFolderThatDeclaresIt) {
    const std::vector<ListedTest> tests = ListedTests();
    ASSERT_GT(tests.size(), 1000u);
    std::map<std::string, std::vector<std::string>> programsOfName;
    std::size_t checked = 0;
    for (const ListedTest& test : tests) {
        programsOfName[test.name].push_back(test.program);
        const std::string folder = DeclaringFolder(test.program);
        if (folder.empty()) continue;
        ++checked;
        std::set<std::string> expected{folder};
        if (test.labels.count("postgres") != 0) expected.insert("postgres");
        EXPECT_EQ(test.labels, expected) << test.name << " of " << test.program;
    }
    EXPECT_GT(checked, 1000u);
    for (const auto& [name, programs] : programsOfName)
        EXPECT_EQ(programs.size(), 1u)
            << name << " is declared by " << testing::PrintToString(programs);
}

}  // namespace
}  // namespace tavo
