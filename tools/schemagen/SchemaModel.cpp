/*
 * Reads the line-based schema description into a Schema and refuses what breaks its rules. Parser
 * walks the text once: a line starting in the first column opens a table, view or upgrade block,
 * and an indented line is added to the block opened last. Most checks run as a line is read and
 * look only at what came before it, so columns must precede the keys, indexes and values that use
 * them, and tables must precede upgrade steps. Finish then checks what can be known only at the
 * end of the text. The lookups at the bottom serve both the parser and users of the finished
 * Schema.
 */
#include "SchemaModel.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tavo::schemagen {

namespace {

constexpr std::size_t kMaxNameLength = 30;  // the shortest limit of the products

// Carriage returns count as blanks here, so a description with CR LF line ends reads the same as
// one with line feeds.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> SplitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Used to compare names without regard to case. The lambda takes unsigned char because
// std::toupper is undefined for negative values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The first character must be a letter; digits and underscores may only follow it.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// False for an empty text, which the number, version and type checks rely on.
bool IsDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Digits are needed on both sides of a point, so "-1.50" passes while ".5", "1." and "+1" do not.
// "1.2.3" fails because the part after the first point is "2.3".
bool IsNumber(const std::string& s) {
    const std::string body = (!s.empty() && s[0] == '-') ? s.substr(1) : s;
    const auto dot = body.find('.');
    if (dot == std::string::npos) return IsDigits(body);
    return IsDigits(body.substr(0, dot)) && IsDigits(body.substr(dot + 1));
}

// The fixed width, as in "012.345", is what lets LatestVersion compare versions as text.
bool IsVersion(const std::string& s) {
    return s.size() == 7 && s[3] == '.' && IsDigits(s.substr(0, 3)) && IsDigits(s.substr(4));
}

bool IsIsoDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    if (!IsDigits(s.substr(0, 4)) || !IsDigits(s.substr(5, 2)) || !IsDigits(s.substr(8, 2)))
        return false;
    // The digit checks above have to come first, since std::stoi throws on text that does not
    // start with a number.
    const int month = std::stoi(s.substr(5, 2));
    const int day = std::stoi(s.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

/// A quoted text 'like this', with '' standing for one quote inside.
bool IsQuotedText(const std::string& s) {
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
    const std::string inner = s.substr(1, s.size() - 2);
    // A quote inside must be the first of a pair, and the extra step skips the second one. 'it''s'
    // passes, 'it's' does not, and '' is a valid empty text.
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\'') continue;
        if (i + 1 >= inner.size() || inner[i + 1] != '\'') return false;
        ++i;
    }
    return true;
}

// Counts the characters the text stands for, without the outer quotes and with a doubled quote as
// one: 'it''s' gives 4. Expects a text that IsQuotedText has accepted.
std::size_t QuotedTextLength(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\'') ++i;
        ++n;
    }
    return n;
}

// Holds the state of one pass over a description. Parse moves the result out, so a Parser is good
// for a single call.
class Parser {
  public:
    explicit Parser(const std::string& text) : text_(text) {}

    Schema Parse() {
        std::istringstream in(text_);
        std::string raw;
        while (std::getline(in, raw)) {
            // Counted before blank and comment lines are skipped, so that messages give the line
            // number in the source text.
            ++line_;
            const std::string content = Trim(StripComment(raw));
            if (content.empty()) continue;
            // Looks at the raw line because `content` has lost its indentation. raw[0] exists,
            // since content that is not empty came from it.
            const bool indented = raw[0] == ' ' || raw[0] == '\t';
            if (indented)
                ParseMember(content);
            else
                ParseHeader(content);
        }
        Finish();
        return std::move(schema_);
    }

  private:
    enum class Block { None, Table, View, Upgrade };

    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("line " + std::to_string(line_) + ": " + why);
    }

    static std::string StripComment(const std::string& raw) {
        // '#' starts a comment outside quoted texts.
        bool quoted = false;
        // A doubled quote flips the flag twice and so leaves it as it was: in 'a''#b' the '#' is
        // still part of the text.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\'') quoted = !quoted;
            if (raw[i] == '#' && !quoted) return raw.substr(0, i);
        }
        return raw;
    }

    void CheckName(const std::string& name, const char* what) const {
        if (!IsIdentifier(name)) Fail(std::string(what) + " '" + name + "' is not a plain name");
        if (name.size() > kMaxNameLength)
            Fail(std::string(what) + " '" + name + "' is longer than 30 characters");
    }

    // Tables, views and indexes share one set of names, compared without case, so an index cannot
    // take the name of a view either.
    void CheckNewObjectName(const std::string& name) {
        CheckName(name, "object name");
        if (!objectNames_.insert(Upper(name)).second) Fail("object '" + name + "' defined twice");
    }

    /// "<word> <name> | <description>"
    std::pair<std::string, std::string> NameAndDescription(const std::string& rest) const {
        // Splits at the first bar; further bars belong to the description. The name is returned
        // unchecked because callers apply different rules to it: a plain name for tables and
        // views, NNN.NNN for upgrades.
        const auto bar = rest.find('|');
        if (bar == std::string::npos) Fail("expected '<name> | <description>'");
        const std::string description = Trim(rest.substr(bar + 1));
        if (description.empty()) Fail("the description is empty");
        return {Trim(rest.substr(0, bar)), description};
    }

    // Keywords must be in lower case. Each branch appends a new object and sets block_, after
    // which ParseMember's helpers work on the last object of that kind.
    void ParseHeader(const std::string& content) {
        const auto space = content.find(' ');
        const std::string keyword = content.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : content.substr(space + 1);
        if (keyword == "table") {
            auto [name, description] = NameAndDescription(rest);
            CheckNewObjectName(name);
            schema_.tables.push_back(Table{name, description, {}, {}, {}, {}, {}});
            block_ = Block::Table;
            return;
        }
        if (keyword == "view") {
            auto [name, description] = NameAndDescription(rest);
            CheckNewObjectName(name);
            schema_.views.push_back(View{name, description, {}, ""});
            block_ = Block::View;
            return;
        }
        if (keyword == "upgrade") {
            auto [version, description] = NameAndDescription(rest);
            if (!IsVersion(version)) Fail("upgrade version '" + version + "' is not NNN.NNN");
            for (const auto& step : schema_.upgrades)
                if (step.version == version) Fail("upgrade " + version + " defined twice");
            schema_.upgrades.push_back(UpgradeStep{version, description, {}});
            block_ = Block::Upgrade;
            return;
        }
        Fail("unknown keyword '" + keyword + "'");
    }

    // The None case needs no return, as Fail does not come back.
    void ParseMember(const std::string& content) {
        switch (block_) {
            case Block::None:
                Fail("indented line outside a table, view or upgrade");
            case Block::Table:
                ParseTableMember(content);
                return;
            case Block::View:
                ParseViewMember(content);
                return;
            case Block::Upgrade:
                ParseUpgradeMember(content);
                return;
        }
    }

    // An item left empty between two commas fails as a name; an empty text yields no items and is
    // caught after the loop.
    std::vector<std::string> ColumnList(const std::string& text) const {
        std::vector<std::string> columns;
        std::istringstream in(text);
        std::string item;
        while (std::getline(in, item, ',')) {
            item = Trim(item);
            CheckName(item, "column");
            columns.push_back(item);
        }
        if (columns.empty()) Fail("empty column list");
        return columns;
    }

    // Matches columns without case, so "Id, ID" is refused as a repeat. Only columns read so far
    // are known.
    void CheckColumnsOf(const Table& table, const std::vector<std::string>& columns) const {
        std::set<std::string> seen;
        for (const auto& c : columns) {
            if (!table.FindColumn(c)) Fail("table " + table.name + " has no column " + c);
            if (!seen.insert(Upper(c)).second) Fail("column " + c + " listed twice");
        }
    }

    // The words key, index, value and formatfile are taken first, so a column cannot have one of
    // these names in lower case. Whatever else starts the line is read as a column.
    void ParseTableMember(const std::string& content) {
        Table& table = schema_.tables.back();
        const auto space = content.find(' ');
        const std::string first = content.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(content.substr(space));
        if (first == "key") {
            if (!table.key.empty()) Fail("table " + table.name + " has two keys");
            table.key = ColumnList(rest);
            CheckColumnsOf(table, table.key);
            // FindColumn cannot return null here because CheckColumnsOf has just found these
            // columns.
            for (const auto& c : table.key)
                if (!table.FindColumn(c)->notNull) Fail("key column " + c + " may be NULL");
            return;
        }
        if (first == "index") {
            Index index;
            index.columns = ColumnList(rest);
            CheckColumnsOf(table, index.columns);
            // Index names are derived: the first index of TAVODetail becomes IX1_Detail. The
            // result must also stay within 30 characters, so a 30-character table name without the
            // TAVO prefix cannot have an index, as IX1_ would bring it to 34.
            const std::string base =
                table.name.rfind("TAVO", 0) == 0 ? table.name.substr(4) : table.name;
            index.name = "IX" + std::to_string(table.indexes.size() + 1) + "_" + base;
            CheckNewObjectName(index.name);
            table.indexes.push_back(index);
            return;
        }
        if (first == "value") {
            ParseValue(table, rest);
            return;
        }
        if (first == "formatfile") {
            CheckName(rest, "format file");
            if (!table.formatFile.empty()) Fail("table " + table.name + " has two format files");
            // Load types must be unique across tables because each one names an output file;
            // ignoring case also keeps them apart on file systems that do so.
            if (!formatFiles_.insert(Upper(rest)).second)
                Fail("format file " + rest + " defined twice");
            table.formatFile = rest;
            return;
        }
        ParseColumn(table, content);
    }

    // Words are split at blanks, so a type must be written without them: "NUMERIC(10, 2)" arrives
    // here as "NUMERIC(10," and is refused.
    void ParseColumn(Table& table, const std::string& content) {
        const auto words = SplitWords(content);
        if (words.size() < 2) Fail("expected '<column> <type>'");
        Column column;
        column.name = words[0];
        CheckName(column.name, "column");
        if (table.FindColumn(column.name)) Fail("column " + column.name + " defined twice");
        ParseType(Upper(words[1]), column);
        std::size_t i = 2;
        // The clauses may come in either order and take two words each. A DEFAULT or NOT without
        // its second word falls through to the failure at the end.
        while (i < words.size()) {
            const std::string word = Upper(words[i]);
            if (word == "NOT" && i + 1 < words.size() && Upper(words[i + 1]) == "NULL") {
                column.notNull = true;
                i += 2;
                continue;
            }
            if (word == "DEFAULT" && i + 1 < words.size()) {
                if (!IsNumber(words[i + 1])) Fail("only numbers are allowed as defaults");
                if (column.type == ColumnType::Char || column.type == ColumnType::VarChar ||
                    column.type == ColumnType::Timestamp)
                    Fail("a number default on a text or date column");
                column.defaultValue = words[i + 1];
                i += 2;
                continue;
            }
            Fail("unexpected '" + words[i] + "'");
        }
        table.columns.push_back(column);
    }

    // Expects the type in upper case. For "VARCHAR(40)" the base is the 7 characters before the
    // parenthesis and the argument text is the 2 characters "40".
    void ParseType(const std::string& type, Column& column) const {
        const auto open = type.find('(');
        const std::string base = type.substr(0, open);
        std::vector<int> args;
        if (open != std::string::npos) {
            // This test also protects the length computed below, which would wrap around for a
            // text ending in '('.
            if (type.back() != ')') Fail("bad type '" + type + "'");
            std::istringstream in(type.substr(open + 1, type.size() - open - 2));
            std::string arg;
            while (std::getline(in, arg, ',')) {
                if (!IsDigits(arg)) Fail("bad type '" + type + "'");
                args.push_back(std::stoi(arg));
            }
        }
        // Must run before args is indexed; it turns a wrong number of arguments into an error.
        const auto expect = [&](std::size_t n) {
            if (args.size() != n) Fail("bad type '" + type + "'");
        };
        if (base == "CHAR" || base == "VARCHAR") {
            expect(1);
            if (args[0] < 1 || args[0] > (base == "CHAR" ? 254 : 4000))
                Fail("width out of range in '" + type + "'");
            column.type = base == "CHAR" ? ColumnType::Char : ColumnType::VarChar;
            column.length = args[0];
        } else if (base == "INTEGER" || base == "FLOAT" || base == "TIMESTAMP") {
            expect(0);
            column.type = base == "INTEGER" ? ColumnType::Integer
                          : base == "FLOAT" ? ColumnType::Float
                                            : ColumnType::Timestamp;
        } else if (base == "NUMERIC") {
            expect(2);
            // The scale may equal the precision but not exceed it; it cannot be negative, since
            // only digits were accepted.
            if (args[0] < 1 || args[0] > 31 || args[1] > args[0])
                Fail("precision out of range in '" + type + "'");
            column.type = ColumnType::Numeric;
            column.length = args[0];
            column.scale = args[1];
        } else {
            Fail("type '" + type + "' is not one of the portable types");
        }
    }

    // Checks the literal against the column's type, so the column line has to come first. The text
    // is kept as written, quotes included. It is never empty here: `rest` is trimmed, so something
    // follows its first blank.
    void ParseValue(Table& table, const std::string& rest) {
        const auto space = rest.find(' ');
        if (space == std::string::npos) Fail("expected 'value <column> <literal>'");
        InitialValue value;
        value.column = rest.substr(0, space);
        value.text = Trim(rest.substr(space));
        const Column* column = table.FindColumn(value.column);
        if (!column) Fail("table " + table.name + " has no column " + value.column);
        for (const auto& v : table.initialRow)
            if (Upper(v.column) == Upper(value.column)) Fail("value of " + value.column + " twice");
        switch (column->type) {
            case ColumnType::Char:
            case ColumnType::VarChar:
                if (value.text == "@latest") {
                    // Only a flag is stored, because upgrade steps that decide the newest version
                    // may still follow. The column needs 7 characters, the length of NNN.NNN.
                    value.latestVersion = true;
                    if (column->length < 7) Fail("column " + value.column + " is too narrow");
                    break;
                }
                if (!IsQuotedText(value.text)) Fail("a text value must be 'quoted'");
                if (static_cast<int>(QuotedTextLength(value.text)) > column->length)
                    Fail("value does not fit column " + value.column);
                break;
            case ColumnType::Integer:
                if (!IsDigits(value.text) &&
                    !(value.text[0] == '-' && IsDigits(value.text.substr(1))))
                    Fail("value of " + value.column + " is not a whole number");
                break;
            case ColumnType::Float:
            case ColumnType::Numeric:
                if (!IsNumber(value.text)) Fail("value of " + value.column + " is not a number");
                break;
            case ColumnType::Timestamp:
                if (!IsIsoDate(value.text)) Fail("value of " + value.column + " is not YYYY-MM-DD");
                break;
        }
        table.initialRow.push_back(value);
    }

    // A second columns or select line replaces the earlier one. The whole SELECT has to fit on one
    // line, as there is no continuation.
    void ParseViewMember(const std::string& content) {
        View& view = schema_.views.back();
        const auto space = content.find(' ');
        const std::string first = content.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(content.substr(space));
        if (first == "columns") {
            view.columns = ColumnList(rest);
            return;
        }
        if (first == "select") {
            if (Upper(rest).rfind("SELECT ", 0) != 0) Fail("the view's text must be a SELECT");
            view.select = rest;
            return;
        }
        Fail("unknown view line '" + first + "'");
    }

    void ParseUpgradeMember(const std::string& content) {
        const auto words = SplitWords(content);
        if (words.size() != 3 || (words[0] != "addcolumn" && words[0] != "retypecolumn"))
            Fail("expected 'addcolumn <table> <column>' or 'retypecolumn <table> <column>'");
        const ColumnChange change =
            words[0] == "addcolumn" ? ColumnChange::Add : ColumnChange::Retype;
        // The table name must match in case, while the column name need not. The entry stored
        // below takes both spellings from the table's definition.
        const Table* table = schema_.FindTable(words[1]);
        if (!table) Fail("unknown table " + words[1] + " (tables come before upgrade steps)");
        const Column* column = table->FindColumn(words[2]);
        if (!column) Fail("table " + words[1] + " has no column " + words[2]);
        if (column->notNull)
            Fail(change == ColumnChange::Add ? "an added column must allow NULL"
                                             : "a retyped column must allow NULL");
        // Leaves room for three more characters within the name limit: 27 + 3 = 30 passes, 28 + 3
        // = 31 does not.
        if (change == ColumnChange::Retype && column->name.size() + 3 > 30)
            Fail("a retyped column's name has at most 27 characters");
        for (const auto& key : table->key)
            if (change == ColumnChange::Retype && Upper(key) == Upper(column->name))
                Fail("a key column cannot be retyped");
        schema_.upgrades.back().addedColumns.push_back(
            AddedColumn{table->name, column->name, change});
    }

    // Views and steps may be completed by later lines, so they are checked only now. Their errors
    // name the object instead of a line, since the line counter already stands at the end of the
    // text.
    void Finish() {
        if (schema_.upgrades.empty()) Fail("the schema has no upgrade step");
        for (const auto& view : schema_.views)
            if (view.columns.empty() || view.select.empty())
                throw std::runtime_error("view " + view.name + " needs columns and select");
        for (const auto& step : schema_.upgrades)
            if (step.addedColumns.empty())
                throw std::runtime_error("upgrade " + step.version + " has no statement");
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& text_;
    Schema schema_;
    Block block_ = Block::None;
    int line_ = 0;
    // Names in upper case, which makes the duplicate check ignore case.
    std::set<std::string> objectNames_;
    // Kept apart from objectNames_, so a load type may equal the name of a table or view.
    std::set<std::string> formatFiles_;
};

}  // namespace

// Ignores case and returns null if there is no such column. The pointer refers into `columns` and
// does not survive adding another column.
const Column* Table::FindColumn(const std::string& column) const {
    const std::string wanted = Upper(column);
    for (const auto& c : columns)
        if (Upper(c.name) == wanted) return &c;
    return nullptr;
}

// Compares names exactly, unlike FindColumn.
const Table* Schema::FindTable(const std::string& table) const {
    for (const auto& t : tables)
        if (t.name == table) return &t;
    return nullptr;
}

// Text order equals number order because ParseHeader accepts only NNN.NNN: "010.002" sorts after
// "009.100". Without steps the result is empty, which cannot happen for a schema that came from
// ParseSchema.
std::string Schema::LatestVersion() const {
    std::string latest;
    for (const auto& step : upgrades) latest = std::max(latest, step.version);
    return latest;
}

Schema ParseSchema(const std::string& text) {
    return Parser(text).Parse();
}

}  // namespace tavo::schemagen
