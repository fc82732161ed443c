/*
 * Holds a comma-separated table in memory as rows of text cells, reads and writes it, and applies
 * the rules of its two kinds. Load gives every row exactly the field count set by the constructor,
 * and the derived classes index cells by fixed position without checking, so rows added through
 * Rows() must have that width too. Edits change only the rows in memory until Save writes them.
 * The re-numbering methods put their questions and checks before the step that changes the rows,
 * so a False return leaves the table as it was.
 */
#include "processing/CTableFile.h"

#include <algorithm>
#include <filesystem>

#include "host/Host.h"
#include "processing/CControlFile_p.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/MReplaceFile.h"
#include "vb/Information.h"

namespace tavo {

namespace {

// Counts every field but stores only the first fieldCount, which lets Load report the true number
// for a line that is too wide. With three cells, "a,,b,c" fills "a", "" and "b" and sets fields to
// 4. An empty line counts as one empty field.
void SplitInto(std::string_view line, std::size_t fieldCount, CTableFile::Row& row,
               std::size_t& fields) {
    row.assign(fieldCount, std::string());
    fields = 0;
    std::size_t start = 0;
    // The text after the last comma is a field even when empty: for "a," the second search starts
    // at the end, finds nothing and still adds a field, giving 2.
    while (true) {
        const std::size_t comma = line.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        if (fields < fieldCount) row[fields].assign(line.substr(start, end - start));
        ++fields;
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

// Removes spaces only; tabs stay. The early return keeps npos out of the length sum: " 40 " has
// first 1 and last 2, so two characters are taken.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The search goes on behind the inserted text, so a replacement is never replaced again within one
// call. `from` must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

bool CTableFile::Load(const std::string& path) {
    lastErrorMessage_.clear();
    rows_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    CTextFileReaderScrRun reader;
    if (!reader.FileOpen(path)) {
        lastErrorMessage_ = reader.LastErrorMessage();
        return false;
    }
    long lineNumber = 0;
    Row row;
    std::size_t fields = 0;
    while (!reader.AtEOF()) {
        SplitInto(reader.ReadLine(lineNumber), fieldCount_, row, fields);
        if (fields > fieldCount_) {
            lastErrorMessage_ =
                "line " + std::to_string(lineNumber) + " has " + std::to_string(fields) + " fields";
            rows_.clear();
            return false;
        }
        // The moved-from row can be used again because SplitInto assigns all its cells anew for
        // the next line.
        rows_.push_back(std::move(row));
    }
    return true;
}

bool CTableFile::Save(const std::string& path) {
    lastErrorMessage_.clear();
    std::vector<std::string> lines;
    lines.reserve(rows_.size());
    // Every line is built and checked before the file is touched, so a refused row leaves the old
    // file whole. Cells are joined without quoting, and a comma inside one would read back as an
    // extra field; CellRefusal is the check for edited text.
    for (const Row& row : rows_) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += ',';
            line += row[i];
        }
        const std::string bad = UnstorableCharacters(line);
        if (!bad.empty()) {
            // `lines` holds only the rows already accepted, so its size plus one is the 1-based
            // number of this row.
            lastErrorMessage_ = "Row " + std::to_string(lines.size() + 1) +
                                " holds characters that cannot be stored: " + bad;
            return false;
        }
        lines.push_back(std::move(line));
    }
    return MReplaceFile::WriteLines(path, lines, 0, lastErrorMessage_) ==
           MReplaceFile::Failure::None;
}

std::string CTableFile::CellRefusal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of a UTF-8 character, so the check and the message get
        // whole characters: 0xC3 starts one of two bytes. The minimum keeps a sequence cut off at
        // the end of the text from reaching past it.
        const std::size_t len = std::min<std::size_t>(lead >= 0xF0   ? 4
                                                      : lead >= 0xE0 ? 3
                                                      : lead >= 0xC0 ? 2
                                                                     : 1,
                                                      text.size() - i);
        const std::string character = text.substr(i, len);
        if (character == "," || character == "\"" || !UnstorableCharacters(character).empty()) {
            return "A value cannot contain a comma, a double quote or the character '" + character +
                   "'.";
        }
        i += len;
    }
    return {};
}

CTableFile::Row CProrationTable::NewRow() {
    // Four cells, to match the constructor. The account codes start empty, so Normalise drops an
    // entry that was never filled in.
    return {"", "", "100", "All"};
}

std::string CProrationTable::AcceptedPercentage(const std::string& text) {
    std::string invariant;
    if (!vb::ParseNumericText(text, invariant)) return "100";
    return invariant;
}

std::string CProrationTable::AcceptedRateCode(const std::string& text) {
    // Trimming serves only the test: "  " becomes "All", while " A" keeps its blank.
    return Trimmed(text).empty() ? "All" : text;
}

void CProrationTable::Normalise() {
    std::vector<Row>& rows = Rows();
    // Trimming comes before the removal so that a code made only of spaces counts as empty.
    for (Row& row : rows) {
        row[0] = Trimmed(row[0]);
        row[1] = Trimmed(row[1]);
    }
    std::erase_if(rows, [](const Row& row) { return row[0].empty() || row[1].empty(); });
    for (Row& row : rows) {
        if (row[3].empty()) row[3] = "All";
        row[2] = AcceptedPercentage(row[2]);
    }
}

bool CAcctConversionTable::Load(const std::string& path) {
    if (!CTableFile::Load(path)) return false;
    std::erase_if(Rows(), [](const Row& row) {
        // Catches blank lines as well as ",,". Nothing is trimmed, so a single space in one cell
        // keeps the row.
        return std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
    });
    return true;
}

long CAcctConversionTable::FirstRowHolding(const std::string& text) const {
    const std::vector<long> rows = RowsHolding(text);
    // Row numbers start at 1, which leaves 0 free to mean none.
    return rows.empty() ? 0 : rows.front();
}

std::vector<long> CAcctConversionTable::RowsHolding(const std::string& text) const {
    std::vector<long> found;
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        // A plain substring search of the third cell only, so "@1" is also found in "@12".
        if (Rows()[i][2].find(text) != std::string::npos) found.push_back(static_cast<long>(i) + 1);
    }
    return found;
}

void CAcctConversionTable::RaiseReferences() {
    for (Row& row : Rows()) {
        // Going down matters: "@0-@1" becomes "@0-@2" and then "@1-@2", while going up would end
        // at "@2-@2". An existing "@9" stays and would coincide with a raised "@8", so
        // RenumberOneRelative refuses such tables first.
        for (char digit = '8'; digit >= '0'; --digit) {
            ReplaceAll(row[2], std::string("@") + digit, std::string("@") + char(digit + 1));
        }
    }
}

void CAcctConversionTable::LowerReferences() {
    for (Row& row : Rows()) {
        // Going up, "@1-@2" becomes "@0-@2" and then "@0-@1". An "@0" already there can no longer
        // be told from a former "@1", which is what the extra question in RenumberZeroRelative
        // guards.
        for (char digit = '1'; digit <= '9'; ++digit) {
            ReplaceAll(row[2], std::string("@") + digit, std::string("@") + char(digit - 1));
        }
    }
}

namespace {

const char* const TwoLineBreaks = "\r\n\r\n";
const char* const RenumberQuestion = "This will re-number all of fields prefixed with '@' ";

bool Confirmed(const std::string& prompt, int icon) {
    return host::MsgBox(prompt, host::vbYesNo | icon | host::vbDefaultButton2) == host::vbYes;
}

}  // namespace

bool CAcctConversionTable::RenumberOneRelative() {
    if (Rows().empty()) {
        host::MsgBox("There are no rows to modify.", host::vbInformation);
        return false;
    }
    if (!Confirmed(std::string(RenumberQuestion) +
                       "so that they start with a one field rather than a zero field." +
                       TwoLineBreaks + "Do you want to continue?",
                   host::vbQuestion)) {
        return false;
    }
    if (const long row = FirstRowHolding("@9"); row > 0) {
        host::MsgBox("Unable to convert row #" + std::to_string(row) +
                         " because it contains @9 which is not supported for one-relative fields.",
                     host::vbCritical);
        return false;
    }
    // A missing "@0" is the only sign used, so a table without any references gets this question
    // too.
    if (FirstRowHolding("@0") == 0 &&
        !Confirmed(std::string("It appears the table is already one-relative.") + TwoLineBreaks +
                       "Do you want to continue anyway?",
                   host::vbCritical)) {
        return false;
    }
    RaiseReferences();
    host::MsgBox("Re-numbering complete.", host::vbInformation);
    return true;
}

bool CAcctConversionTable::RenumberZeroRelative() {
    if (!Confirmed(std::string(RenumberQuestion) +
                       "so that they start with a zero field rather than a one field." +
                       TwoLineBreaks + "Do you want to continue?",
                   host::vbQuestion)) {
        return false;
    }
    // The count is taken again on each pass but cannot change, since the lowering comes after the
    // loop: three such rows mean three questions.
    for (std::size_t i = 0; i < RowsHolding("@0").size(); ++i) {
        if (!Confirmed(std::string("It appears the table is already zero-relative.") +
                           TwoLineBreaks + "Do you want to continue anyway?",
                       host::vbCritical)) {
            return false;
        }
    }
    LowerReferences();
    host::MsgBox("Re-numbering complete.", host::vbInformation);
    return true;
}

}  // namespace tavo
