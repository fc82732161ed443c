/*
 * Turns a parsed Schema into the text of its definition and format files and checks a folder
 * against that text. The generators build a map from file name to content, and nothing here writes
 * to disk. XML content goes through one FileWriter per file, which is filled product by product
 * with the statements made for that product. CompareWithFolder takes such a map together with the
 * name test that fits it, so a map of format files needs IsGeneratedFormatFileName instead of the
 * default.
 */
#include "DefinitionFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "SqlProducts.h"

namespace tavo::schemagen {

namespace {

// Refuses control characters other than a line feed, so a tab or carriage return throws, as does a
// byte above 0x7e. The cast matters where char is signed: a byte such as 0xe9 would otherwise be
// negative.
std::string EscapeXml(const std::string& text, bool attribute) {
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7e || (c < 0x20 && c != '\n'))
            throw std::runtime_error("not plain ASCII: " + text);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // A double quote would end an attribute value early; in element text it can stay
                // as it is.
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Collects one TAVODbObject as text: the constructor writes the head, List appends in call order
// and Finish closes the root element.
class FileWriter {
  public:
    FileWriter(const std::string& objectType, const std::string& name,
               const std::string& description, const std::string& version) {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<!-- Made by tavo-schemagen from tools/schemagen/schema.def: edit that file and\n";
        out_ += "     run the generator instead of changing this one. -->\n";
        out_ += "<TAVODbObject ObjectType=\"" + objectType + "\">\n";
        out_ += "  <Name>" + EscapeXml(name, false) + "</Name>\n";
        out_ += "  <Description>" + EscapeXml(description, false) + "</Description>\n";
        out_ += "  <Version VersionNumber=\"" + EscapeXml(version, true) + "\"/>\n";
    }

    void List(const std::string& listName, Product product,
              const std::vector<Statement>& statements) {
        // A product without statements gets no list element at all, not an empty one.
        if (statements.empty()) return;
        out_ += "  <" + listName + "Statements Id=\"" + ProductId(product) + "\">\n";
        for (const auto& s : statements) {
            out_ += "    <Statement Description=\"" + EscapeXml(s.description, true) + "\"";
            if (!s.reportError) out_ += " reportError=\"no\"";
            out_ += ">" + EscapeXml(s.sql, false) + "</Statement>\n";
        }
        out_ += "  </" + listName + "Statements>\n";
    }

    // Adds the closing tag to a copy, so the collected text itself stays open.
    std::string Finish() { return out_ + "</TAVODbObject>\n"; }

  private:
    std::string out_;
};

std::string TableFile(const Table& table, const std::string& version) {
    FileWriter file("TABLE", table.name, table.description, version);
    for (const Product p : AllProducts()) {
        file.List("Create", p, CreateTableStatements(p, table, version));
        file.List("Drop", p, DropTableStatements(p, table));
    }
    return file.Finish();
}

std::string ViewFile(const View& view, const std::string& version) {
    FileWriter file("VIEW", view.name, view.description, version);
    for (const Product p : AllProducts()) {
        file.List("Create", p, CreateViewStatements(p, view));
        file.List("Drop", p, DropViewStatements(p, view));
    }
    return file.Finish();
}

std::string UpgradeFile(const Schema& schema, const UpgradeStep& step) {
    FileWriter file("DBUPGRADE", "Upgrade to " + step.version, step.description, step.version);
    for (const Product p : AllProducts())
        file.List("Create", p, UpgradeStatements(p, schema, step));
    return file.Finish();
}

/// A column padded to `width` characters, as the bulk copy writes format
/// files (a text as wide or wider is followed by one blank).
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Writes one line per column, with the column's place counted from 1 as both field and server
// order. The terminators are spelled out as quoted escapes, not as real control characters: "\t"
// takes 4 characters and is padded to 11, "\r\n" takes 6. Only the last field ends the row.
std::string FormatFile(const Table& table) {
    std::string out = "10.0\r\n" + std::to_string(table.columns.size()) + "\r\n";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const std::string order = std::to_string(i + 1);
        const bool last = i + 1 == table.columns.size();
        out += Padded(order, 8) + Padded("SQLCHAR", 14) + Padded("0", 8) + Padded("0", 8) +
               Padded(last ? "\"\\r\\n\"" : "\"\\t\"", 11) + Padded(order, 6) +
               Padded(table.columns[i].name, 30) + "\"\"\r\n";
    }
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::map<std::string, std::string> GenerateDefinitionFiles(const Schema& schema) {
    // Table and view files carry the newest version, while an upgrade file carries the version of
    // its own step.
    const std::string version = schema.LatestVersion();
    std::map<std::string, std::string> files;
    for (const auto& table : schema.tables)
        files["TAVOTbl_" + table.name + ".xml"] = TableFile(table, version);
    for (const auto& view : schema.views) files[view.name + ".xml"] = ViewFile(view, version);
    for (const auto& step : schema.upgrades)
        files["TAVOUpg_" + step.version + ".xml"] = UpgradeFile(schema, step);
    return files;
}

std::map<std::string, std::string> GenerateFormatFiles(const Schema& schema) {
    std::map<std::string, std::string> files;
    for (const auto& table : schema.tables)
        if (!table.formatFile.empty())
            files["SSFormat_" + table.formatFile + ".txt"] = FormatFile(table);
    return files;
}

bool IsGeneratedFormatFileName(const std::string& fileName) {
    return fileName.rfind("SSFormat_", 0) == 0 && EndsWith(fileName, ".txt");
}

bool IsGeneratedFileName(const std::string& fileName) {
    if (!EndsWith(fileName, ".xml")) return false;
    return fileName.rfind("TAVOTbl_", 0) == 0 || fileName.rfind("TAVOUpg_", 0) == 0 ||
           fileName.rfind("vw", 0) == 0;
}

// Differences come in two passes: first missing or changed files in name order, then stale ones in
// the order the folder lists them.
std::vector<std::string> CompareWithFolder(const std::map<std::string, std::string>& files,
                                           const std::filesystem::path& folder,
                                           bool (*isGenerated)(const std::string&)) {
    std::vector<std::string> differences;
    for (const auto& [name, content] : files) {
        // Binary mode keeps line ends untranslated, so a CR LF in place of a line feed counts as a
        // difference.
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) {
            differences.push_back("missing: " + name);
            continue;
        }
        const std::string shipped((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (shipped != content) differences.push_back("differs: " + name);
    }
    std::error_code ec;
    // If the folder cannot be opened, the error code is set and the loop body does not run; the
    // check below then adds one line. Without it, an empty `files` map would make an unreadable
    // folder look up to date.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (isGenerated(name) && !files.count(name)) differences.push_back("stale: " + name);
    }
    if (ec) differences.push_back("cannot list " + folder.string() + ": " + ec.message());
    return differences;
}

}  // namespace tavo::schemagen
