/*
 * Checks how XML object definitions are loaded: tests write small files into a temporary folder,
 * load them through the factory and compare the resulting object, its statements or the error
 * text. Definition builds the XML, and FactoryTest holds a fake connection, a folder and a factory
 * that already has both references. Tests outside that fixture set the references themselves,
 * because a load fails until both are there. Broken definitions and bad includes run as tables of
 * cases through the same Load call. The later tests cover the limits on include depth, files read
 * and statements gathered, and then the loading of a whole folder.
 */
#include "schema/CDBObjectFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "SchemaTestSupport.h"
#include "schema/CDBObject_Index.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::FakeSchemaDatabase;

// Joins the parts as raw text without escaping, so `lists` must already be well-formed XML and
// land as children of the root. An empty kind or name still writes its attribute or element, only
// with nothing in it, and the failure cases below rely on that.
std::string Definition(const std::string& kind, const std::string& name, const std::string& lists,
                       const std::string& version = "005.000") {
    return "<?xml version=\"1.0\"?>\n<TAVODbObject ObjectType=\"" + kind + "\">\n<Name>" + name +
           "</Name>\n<Description>About " + name + "</Description>\n<Version VersionNumber=\"" +
           version + "\"/>\n" + lists + "</TAVODbObject>\n";
}

// GoogleTest builds a new fixture for each test, so the folder, the factory and its last error
// start out empty every time. Alpha and Billing in the connection string are the values the server
// and database placeholders should turn into.
class FactoryTest : public ::testing::Test {
  protected:
    FactoryTest() : db("Microsoft SQL Server", "DSN=FakeDsn;Server=Alpha;Database=Billing") {
        factory.SetAdoConnectionRef(db.conn);
        factory.SetConfigSettingsRef(db.config);
    }

    // Takes the file name relative to the temporary folder and accepts every object type. `id`
    // picks the statement lists by their Id attribute. After a false result the reason is in
    // factory.LastErrorMessage().
    bool Load(const std::string& file, std::shared_ptr<IDBObject>& object,
              const std::string& id = "MSSQLSERVER") {
        return factory.LoadFromXMLFile(id, EDBObjectTypes_All, (dir / file).string(), object);
    }

    // Members are destroyed in reverse order, so the factory goes before the folder and the
    // connection it was given.
    FakeSchemaDatabase db;
    test::TempDir dir;
    CDBObjectFactory factory;
};

// The XML mixes entries that count with near misses. The Id is matched without regard to case, and
// only the first matching CreateStatements is read, so SECOND LIST must not show up. The list
// element itself is case-sensitive: the lower-case createstatements is ignored, while a lower-case
// statement inside a list is accepted.
TEST_F(FactoryTest, ReadsNameVersionAndTheListsOfTheDatabase) {
    dir.Write("T.xml",
              Definition("table", "TAVOThing",
                         "<CreateStatements Id=\"ORACLE\"><Statement>ORA</Statement>"
                         "</CreateStatements>"
                         "<CreateStatements Id=\"mssqlserver\">"
                         "<Statement Description=\"First\">CREATE %DBOBJECTNAME%\nX</Statement>"
                         "<statement reportError=\"No\">S2</statement>"
                         "<Statement reportError=\"off\">S3</Statement>"
                         "<Statement/>"
                         "<Other>ignored</Other>"
                         "</CreateStatements>"
                         "<CreateStatements Id=\"MSSQLSERVER\"><Statement>SECOND LIST</Statement>"
                         "</CreateStatements>"
                         "<DropStatements Id=\"MSSQLSERVER\"><Statement reportError=\"FALSE\">"
                         "DROP %dbname% %DBNAME% '%DBSERVERNAME%'</Statement></DropStatements>"
                         "<createstatements Id=\"MSSQLSERVER\"><Statement>NOT A LIST</Statement>"
                         "</createstatements>"));
    std::shared_ptr<IDBObject> object;
    ASSERT_TRUE(Load("T.xml", object)) << factory.LastErrorMessage();
    // The file says "table" in lower case, so the kind is matched without regard to case.
    EXPECT_EQ(object->ObjectType(), EDBObjectTypes_Table);
    EXPECT_EQ(object->ObjectName(), "TAVOThing");
    EXPECT_EQ(object->ObjectDescription(), "About TAVOThing");
    EXPECT_EQ(object->ObjectVersion(), "005.000");
    // Three remain: the CREATE, S2 and S3. The empty Statement and the Other element add nothing.
    ASSERT_EQ(object->ObjectStatementsCreateCount(), 3);
    const DBObjectStatements create = object->ObjectStatementsCreate();
    // The name replaces %DBOBJECTNAME%, and the single line feed in the file comes out as a
    // carriage return and line feed.
    EXPECT_EQ(create[0].SQLStatement(), "CREATE TAVOThing\r\nX");
    EXPECT_EQ(create[0].Description(), "First");
    EXPECT_TRUE(create[0].ReportError());
    // "No" here and "FALSE" in the drop list switch reporting off. "off" is not a recognised
    // value, so S3 keeps the default of true.
    EXPECT_FALSE(create[1].ReportError());
    EXPECT_TRUE(create[2].ReportError());
    ASSERT_EQ(object->ObjectStatementsDropCount(), 1);
    // Placeholders are case-sensitive: %dbname% stays as written, while %DBNAME% and
    // %DBSERVERNAME% take Billing and Alpha from the connection string.
    EXPECT_EQ(object->ObjectStatementsDrop()[0].SQLStatement(), "DROP %dbname% Billing 'Alpha'");
    EXPECT_FALSE(object->ObjectStatementsDrop()[0].ReportError());
    EXPECT_EQ(object->ObjectStatementsAlterCount(), 0);
}

// With only Obj.xml in the folder, "Obj" falls back to the name with the extension added.
TEST_F(FactoryTest, AppendsXmlToANameWithoutIt) {
    dir.Write("Obj.xml", Definition("VIEW", "FromXml", ""));
    std::shared_ptr<IDBObject> object;
    ASSERT_TRUE(Load("Obj", object)) << factory.LastErrorMessage();
    EXPECT_EQ(object->ObjectName(), "FromXml");
    // Now a file with exactly the requested name exists, and it wins over Obj.xml, which is still
    // there.
    dir.Write("Obj", Definition("INDEX", "Bare", ""));
    ASSERT_TRUE(Load("Obj", object)) << factory.LastErrorMessage();
    EXPECT_EQ(object->ObjectName(), "Bare");
    EXPECT_EQ(object->ObjectType(), EDBObjectTypes_Index);
}

// `message` is searched for inside the error text, so it may be just the fixed part of it. `name`
// becomes part of the test name and may hold only letters and digits.
struct FailingDefinition {
    const char* name;
    std::string content;
    std::string message;
};

class FactoryFailureTest : public FactoryTest,
                           public ::testing::WithParamInterface<FailingDefinition> {};

// The object pointer is filled before the load, so a failed load that cleared or replaced it would
// be noticed.
TEST_P(FactoryFailureTest, FailsWithItsTextAndLeavesTheObject) {
    dir.Write("F.xml", GetParam().content);
    auto previous = std::make_shared<CDBObject_Index>();
    std::shared_ptr<IDBObject> object = previous;
    EXPECT_FALSE(Load("F.xml", object));
    // Compares the pointers, not the contents: it must still be the very same object.
    EXPECT_EQ(object, previous);
    EXPECT_NE(factory.LastErrorMessage().find(GetParam().message), std::string::npos)
        << factory.LastErrorMessage();
}

// Each case spoils one thing. Messages that end in an open quote stop there because the path of
// the temporary folder follows. NoObjectType and NoName have the attribute or element but leave it
// empty, which counts the same as not having it. NoVersionNumber is written by hand because
// Definition always adds the VersionNumber attribute, and it also shows that an absent attribute
// is reported as a missing version.
INSTANTIATE_TEST_SUITE_P(
    Definitions, FactoryFailureTest,
    ::testing::Values(
        FailingDefinition{"NotWellFormed", "<TAVODbObject ObjectType=\"TABLE\">\n<Name>x</Nam>",
                          "Unable to load XML file '"},
        FailingDefinition{"NoRoot", "<Other/>", "The TAVODbObject node could not be found."},
        FailingDefinition{"NoObjectType", Definition("", "X", ""),
                          "The ObjectType attribute could not be found."},
        FailingDefinition{"NoName", Definition("TABLE", "", ""), "No object name was specified."},
        FailingDefinition{
            "NoVersionNumber",
            "<TAVODbObject ObjectType=\"TABLE\"><Name>X</Name><Version/></TAVODbObject>",
            "No object version was specified."},
        FailingDefinition{"UnknownKind", Definition("SEQUENCE", "X", ""),
                          "Unknown ObjectType 'SEQUENCE' in '"}),
    [](const auto& info) { return std::string(info.param.name); });

// The wrong closing tag is on the second line of the file, which is the line the message must
// give.
TEST_F(FactoryTest, ParseErrorNamesFileLineAndColumn) {
    dir.Write("Bad.xml", "<TAVODbObject ObjectType=\"TABLE\">\n  <Name>x</Nam>\n</TAVODbObject>");
    std::shared_ptr<IDBObject> object;
    EXPECT_FALSE(Load("Bad.xml", object));
    const std::string text = factory.LastErrorMessage();
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the prefix and the full path.
    EXPECT_EQ(text.rfind("Unable to load XML file '" + (dir / "Bad.xml").string() + "': ", 0), 0u)
        << text;
    // Only the line is fixed here; the column number is left open.
    EXPECT_NE(text.find("Line #2, Column #"), std::string::npos) << text;
}

// A file that is not there gives the same leading text as one that does not parse.
TEST_F(FactoryTest, MissingFileFails) {
    std::shared_ptr<IDBObject> object;
    EXPECT_FALSE(Load("Nothing.xml", object));
    EXPECT_NE(factory.LastErrorMessage().find("Unable to load XML file '"), std::string::npos);
}

// Uses a plain TEST because the fixture would already have set both references. The file itself is
// valid, so the references alone decide the result.
TEST(Factory, NeedsBothReferences) {
    test::TempDir dir;
    dir.Write("T.xml", Definition("TABLE", "X", ""));
    CDBObjectFactory factory;
    std::shared_ptr<IDBObject> object;
    // With both references missing, the connection is the one reported.
    EXPECT_FALSE(
        factory.LoadFromXMLFile("SQLITE", EDBObjectTypes_All, (dir / "T.xml").string(), object));
    EXPECT_EQ(factory.LastErrorMessage(), "The ADO connection reference has not been set.");
    // Once the connection is set, the same call gets one check further and reports the settings
    // instead.
    FakeSchemaDatabase db("Microsoft SQL Server");
    factory.SetAdoConnectionRef(db.conn);
    EXPECT_FALSE(
        factory.LoadFromXMLFile("SQLITE", EDBObjectTypes_All, (dir / "T.xml").string(), object));
    EXPECT_EQ(factory.LastErrorMessage(), "The Config Settings reference has not been set.");
}

// Loads a definition whose one create statement is `sql` on a connection with
// `connectionString`; the statement as loaded, or "!" + the failure text.
std::string LoadStatement(const std::string& connectionString, const std::string& sql) {
    // The objects are built by hand instead of through the fixture because each caller needs its
    // own connection string.
    FakeSchemaDatabase db("Microsoft SQL Server", connectionString);
    test::TempDir dir;
    // `sql` goes into the XML unescaped and must not be empty: the loader leaves out an empty
    // statement, and the [0] at the end needs one to be there.
    dir.Write("T.xml", Definition("TABLE", "X",
                                  "<CreateStatements Id=\"MSSQLSERVER\"><Statement>" + sql +
                                      "</Statement></CreateStatements>"));
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(db.conn);
    factory.SetConfigSettingsRef(db.config);
    std::shared_ptr<IDBObject> object;
    if (!factory.LoadFromXMLFile("MSSQLSERVER", EDBObjectTypes_All, (dir / "T.xml").string(),
                                 object))
        return "!" + factory.LastErrorMessage();
    return object->ObjectStatementsCreate()[0].SQLStatement();
}

// A server of "(local)" is replaced by the value of COMPUTERNAME, which is set for this test and
// removed afterwards so that later tests do not see it.
TEST(FactoryPlaceholders, LocalServerIsThisComputer) {
    ::setenv("COMPUTERNAME", "BILLHOST", 1);
    // The connection string has no Database part, so %DBNAME% becomes empty text and the load
    // still succeeds. A failed EXPECT does not leave the test, so the variable is removed either
    // way.
    EXPECT_EQ(LoadStatement("DSN=FakeDsn;Server=(local)", "GRANT '%DBSERVERNAME%' '%DBNAME%'"),
              "GRANT 'BILLHOST' ''");
    ::unsetenv("COMPUTERNAME");
}

// Braces in the connection string quote a value, so the semicolon belongs to the database name and
// the braces themselves are dropped. The quote in that name and the space in the server name
// further down are both enough for a refusal.
TEST(FactoryPlaceholders, NamesThatAreNotPlainAreRefused) {
    EXPECT_EQ(LoadStatement("DSN=FakeDsn;Database={Bill'; DROP x}", "USE %DBNAME%"),
              "!The database name 'Bill'; DROP x' of the connection cannot be placed into a "
              "statement of 'X'.");
    EXPECT_EQ(LoadStatement("DSN=FakeDsn;Server={a b}", "%DBSERVERNAME%"),
              "!The server name 'a b' of the connection cannot be placed into a statement of 'X'.");
    // The same server name does no harm when the statement does not use the placeholder: names are
    // judged only where they would be inserted.
    EXPECT_EQ(LoadStatement("DSN=FakeDsn;Server={a b}", "no placeholder"), "no placeholder");
}

// The include is written as sub\Part, so the backslash has to work as a folder separator and the
// missing .xml has to be added. The included definition may be of another kind, here a TRIGGER
// inside a TABLE.
TEST_F(FactoryTest, IncludedStatementsComeFirstAndReportErrors) {
    std::filesystem::create_directories(dir / "sub");
    dir.Write("sub/Part.xml",
              Definition(
                  "TRIGGER", "Part",
                  "<CreateStatements Id=\"MSSQLSERVER\">"
                  "<Statement Description=\"P1\" reportError=\"no\">FROM %DBOBJECTNAME%</Statement>"
                  "</CreateStatements>"));
    dir.Write("Main.xml",
              Definition("TABLE", "Main",
                         "<CreateStatements Id=\"MSSQLSERVER\">"
                         "<Statement IncludeDbObjectFilename=\"sub\\Part\">OWN</Statement>"
                         "</CreateStatements>"));
    std::shared_ptr<IDBObject> object;
    ASSERT_TRUE(Load("Main.xml", object)) << factory.LastErrorMessage();
    const DBObjectStatements create = object->ObjectStatementsCreate();
    ASSERT_EQ(create.size(), 2u);
    // Placeholders in an included statement take the name of the file it came from, Part, and not
    // that of the including object, Main.
    EXPECT_EQ(create[0].SQLStatement(), "FROM Part");
    EXPECT_EQ(create[0].Description(), "P1");
    // Part.xml says reportError="no", yet a statement that arrives through an include reports
    // errors. Its description is kept.
    EXPECT_TRUE(create[0].ReportError());
    EXPECT_EQ(create[1].SQLStatement(), "OWN");
}

// `include` is placed in the IncludeDbObjectFilename attribute of Main.xml as it stands.
struct BadInclude {
    const char* name;
    std::string include;
    std::string message;
};

class FactoryIncludeTest : public FactoryTest, public ::testing::WithParamInterface<BadInclude> {};

// Loop.xml is written for every case but matters only to the Loop case, where Main includes Loop
// and Loop includes Main again.
TEST_P(FactoryIncludeTest, IncludeOutsideTheFolderOrInALoopFails) {
    dir.Write("Loop.xml", Definition("TABLE", "Loop",
                                     "<CreateStatements Id=\"MSSQLSERVER\">"
                                     "<Statement IncludeDbObjectFilename=\"Main.xml\"/>"
                                     "</CreateStatements>"));
    dir.Write("Main.xml", Definition("TABLE", "Main",
                                     "<CreateStatements Id=\"MSSQLSERVER\">"
                                     "<Statement IncludeDbObjectFilename=\"" +
                                         GetParam().include +
                                         "\">OWN</Statement>"
                                         "</CreateStatements>"));
    std::shared_ptr<IDBObject> object;
    EXPECT_FALSE(Load("Main.xml", object));
    EXPECT_NE(factory.LastErrorMessage().find(GetParam().message), std::string::npos)
        << factory.LastErrorMessage();
}

// The folder check refuses both a step up with .. and an absolute path. Self is a loop of one
// file, Loop a loop of two. Missing stays inside the folder and so fails only when the file is to
// be read.
INSTANTIATE_TEST_SUITE_P(Includes, FactoryIncludeTest,
                         ::testing::Values(BadInclude{"ParentFolder", "..\\Other.xml",
                                                      "is not inside the definition folder"},
                                           BadInclude{"AbsolutePath", "/etc/passwd",
                                                      "is not inside the definition folder"},
                                           BadInclude{"Self", "Main.xml", "includes itself"},
                                           BadInclude{"Loop", "Loop.xml", "includes itself"},
                                           BadInclude{"Missing", "Nothing.xml",
                                                      "Unable to load XML file '"}),
                         [](const auto& info) { return std::string(info.param.name); });

// D0 to D19 each include the next file and have one statement of their own; D20 ends the chain
// with no lists. Starting at D0 takes 20 levels of includes, more than the 16 allowed.
TEST_F(FactoryTest, DeepIncludeChainStopsAtTheLimit) {
    for (int i = 0; i < 20; ++i)
        dir.Write(
            "D" + std::to_string(i) + ".xml",
            Definition("TABLE", "D",
                       "<CreateStatements Id=\"MSSQLSERVER\"><Statement "
                       "IncludeDbObjectFilename=\"D" +
                           std::to_string(i + 1) + ".xml\">S</Statement></CreateStatements>"));
    dir.Write("D20.xml", Definition("TABLE", "D", ""));
    std::shared_ptr<IDBObject> object;
    EXPECT_FALSE(Load("D0.xml", object));
    EXPECT_NE(factory.LastErrorMessage().find("nest deeper than 16"), std::string::npos)
        << factory.LastErrorMessage();
    // From D10 the chain has 10 levels and fits. D10 to D19 give one statement each and D20 none,
    // which makes 10.
    EXPECT_TRUE(Load("D10.xml", object)) << factory.LastErrorMessage();
    EXPECT_EQ(object->ObjectStatementsCreateCount(), 10);
}

// Each nested element would cost one stack frame in a walk that calls itself, so 200000 of them
// could exhaust the stack. The text has to come out in document order whatever the depth.
TEST_F(FactoryTest, DeeplyNestedElementsReadAsTheirText) {
    constexpr int depth = 200000;
    std::string nested;
    // Seven characters per level, three for the opening and four for the closing tag, plus some
    // room for the word in the middle.
    nested.reserve(depth * 7 + 16);
    for (int i = 0; i < depth; ++i) nested += "<b>";
    nested += "deep";
    for (int i = 0; i < depth; ++i) nested += "</b>";
    dir.Write("Deep.xml", Definition("TABLE", "Deep",
                                     "<CreateStatements Id=\"MSSQLSERVER\"><Statement>A<i>B</i>" +
                                         nested + "<i/>Z</Statement></CreateStatements>"));
    std::shared_ptr<IDBObject> object;
    ASSERT_TRUE(Load("Deep.xml", object)) << factory.LastErrorMessage();
    ASSERT_EQ(object->ObjectStatementsCreateCount(), 1);
    // A, then B from the i element, then the text at the bottom of the nesting, then Z after the
    // empty i element, which adds nothing.
    EXPECT_EQ(object->ObjectStatementsCreate()[0].SQLStatement(), "ABdeepZ");
}

TEST_F(FactoryTest, IncludesThatMultiplyStopAtTheFileBound) {
    // Each level includes the next three times: 3^10 reads without a bound.
    constexpr int depth = 10;
    // L0 to L9 each hold three statements that all include the next level. The depth of 10 stays
    // below the nesting limit, so only the number of files read can stop the load.
    for (int i = 0; i < depth; ++i) {
        const std::string next = "L" + std::to_string(i + 1) + ".xml";
        std::string statements;
        for (int k = 0; k < 3; ++k)
            statements += "<Statement IncludeDbObjectFilename=\"" + next + "\">S</Statement>";
        dir.Write("L" + std::to_string(i) + ".xml",
                  Definition("TABLE", "L",
                             "<CreateStatements Id=\"MSSQLSERVER\">" + statements +
                                 "</CreateStatements>"));
    }
    dir.Write("L" + std::to_string(depth) + ".xml", Definition("TABLE", "L", ""));
    std::shared_ptr<IDBObject> object;
    EXPECT_FALSE(Load("L0.xml", object));
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(factory.LastErrorMessage().find(
                  "Loading the definition reads more than 1000 files through its includes"),
              std::string::npos)
        << factory.LastErrorMessage();
    // Five levels of includes (364 reads) stay within it, and the count starts afresh for each
    // load.
    ASSERT_TRUE(Load("L5.xml", object)) << factory.LastErrorMessage();
    // L5 is read once and has 3 statements of its own, L6 is read 3 times and adds 9, and so on to
    // L9, read 81 times for 243. Together that is 363; L10 adds none. The failed load before had
    // already passed 1000 reads, so a count carried over would have stopped this one.
    EXPECT_EQ(object->ObjectStatementsCreateCount(),
              3 * 3 * 3 * 3 * 3 + 3 * 3 * 3 * 3 + 3 * 3 * 3 + 3 * 3 + 3);
    ASSERT_TRUE(Load("L5.xml", object)) << factory.LastErrorMessage();
}

// Many.xml loads by itself with 50001 statements. Including it twice gives 100002, just over the
// bound of 100000, while reading only a few files.
TEST_F(FactoryTest, IncludedStatementsStopAtTheStatementBound) {
    std::string many;
    for (int i = 0; i < 50001; ++i) many += "<Statement>s</Statement>";
    dir.Write("Many.xml",
              Definition("TABLE", "Many",
                         "<CreateStatements Id=\"MSSQLSERVER\">" + many + "</CreateStatements>"));
    std::shared_ptr<IDBObject> object;
    ASSERT_TRUE(Load("Many.xml", object)) << factory.LastErrorMessage();
    dir.Write("Twice.xml", Definition("TABLE", "Twice",
                                      "<CreateStatements Id=\"MSSQLSERVER\">"
                                      "<Statement IncludeDbObjectFilename=\"Many.xml\"/>"
                                      "<Statement IncludeDbObjectFilename=\"Many.xml\"/>"
                                      "</CreateStatements>"));
    // Drops the object from the successful load, so the null check below shows that the failed one
    // handed nothing out.
    object.reset();
    EXPECT_FALSE(Load("Twice.xml", object));
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(factory.LastErrorMessage().find(
                  "Loading the definition gathers more than 100000 statements"),
              std::string::npos)
        << factory.LastErrorMessage();
}

// The files are written out of order and one has an upper-case extension; the list must still come
// back as A, B, C. OracleOnly has no statements for MSSQLSERVER and is left out without an error,
// and notes.txt is not read as a definition.
TEST_F(FactoryTest, PathKeepsObjectsOfTheKindWithStatementsInNameOrder) {
    const std::string sql =
        "<CreateStatements Id=\"MSSQLSERVER\"><Statement>S</Statement></CreateStatements>";
    dir.Write("b.xml", Definition("TABLE", "B", sql));
    dir.Write("A.XML", Definition("TABLE", "A", sql));
    dir.Write("c.xml", Definition("VIEW", "C", sql));
    dir.Write(
        "d.xml",
        Definition("TABLE", "OracleOnly",
                   "<CreateStatements Id=\"ORACLE\"><Statement>S</Statement></CreateStatements>"));
    dir.Write("notes.txt", "not a definition");
    std::vector<std::shared_ptr<IDBObject>> list;
    // Holds `list` by reference, so each call shows what the latest load left in it.
    auto names = [&] {
        std::string out;
        for (const auto& o : list) out += o->ObjectName() + " ";
        return out;
    };
    ASSERT_TRUE(
        factory.LoadFromXMLPath("MSSQLSERVER", dir.path().string(), EDBObjectTypes_All, list));
    EXPECT_EQ(names(), "A B C ");
    // The same list is passed again and holds only the two tables, so a load replaces its contents
    // instead of adding to them.
    ASSERT_TRUE(
        factory.LoadFromXMLPath("MSSQLSERVER", dir.path().string(), EDBObjectTypes_Table, list));
    EXPECT_EQ(names(), "A B ");
    // A kind that no file has is not an error: the call succeeds and leaves an empty list.
    ASSERT_TRUE(factory.LoadFromXMLPath("MSSQLSERVER", dir.path().string(),
                                        static_cast<EDBObjectTypes>(5), list));
    EXPECT_EQ(names(), "");

    // Sorts after b.xml and before c.xml. The load stops there, so the list keeps A and B from
    // before the failure and never gets C.
    dir.Write("b2.xml", "<broken");
    EXPECT_FALSE(
        factory.LoadFromXMLPath("MSSQLSERVER", dir.path().string(), EDBObjectTypes_All, list));
    EXPECT_EQ(names(), "A B ");
    EXPECT_NE(factory.LastErrorMessage().find("b2.xml"), std::string::npos);
}

}  // namespace
}  // namespace tavo
