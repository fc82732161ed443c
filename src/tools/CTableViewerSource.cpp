/*
 * Turns one text, a table name or a SELECT, into the SQL of the viewer and the way its rows and
 * count are read. Check is the gate: it looks for a second statement in a query or tests the
 * characters of a name, and the statement builders rely on it without testing again. The readings
 * start from a plain statement, put it behind a cursor where the dialect has one, and page a table
 * by key where that is possible instead.
 */
#include "CTableViewerSource.h"

#include <cctype>
#include <optional>

#include "platform/IDBInfo.h"

namespace tavo {

namespace {

bool IsBlank(char ch) {
    // The cast is needed because the <cctype> functions are undefined for negative values, which
    // bytes beyond ASCII have where char is signed.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

std::size_t FirstNonBlank(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

bool IsIdentifierStart(char ch) {
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_' || ch == '#' || ch == '@';
}

bool IsIdentifierChar(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '#' || ch == '@' ||
           ch == '$';
}

/// Letters of a PostgreSQL name: ASCII letters, "_" and every byte of a
/// character beyond ASCII.
bool IsNameLetter(char ch) {
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_' ||
           static_cast<unsigned char>(ch) >= 0x80;
}

/// The length of the dollar-quote tag ("$$", "$tag$") that begins at `at`
/// in `sql`, 0 when none begins there (a "$" inside a name, "$1").
std::size_t DollarTagLength(const std::string& sql, std::size_t at) {
    // A "$" directly after a name character, a digit or another "$" continues what stands before
    // it: in "a$b$" the first "$" opens no string.
    if (at > 0 && (IsNameLetter(sql[at - 1]) || sql[at - 1] == '$' ||
                   std::isdigit(static_cast<unsigned char>(sql[at - 1]))))
        return 0;
    std::size_t i = at + 1;
    // A tag cannot begin with a digit, so "$1" falls through to 0. For "$ab$" at 0, i stops at 3
    // and the length is 4.
    if (i < sql.size() && IsNameLetter(sql[i])) {
        while (i < sql.size() &&
               (IsNameLetter(sql[i]) || std::isdigit(static_cast<unsigned char>(sql[i]))))
            ++i;
    }
    return i < sql.size() && sql[i] == '$' ? i + 1 - at : 0;
}

bool IsIdentifier(const std::string& part) {
    if (part.empty() || !IsIdentifierStart(part[0])) return false;
    for (char ch : part)
        if (!IsIdentifierChar(ch)) return false;
    return true;
}

/// How the scan of a statement reads quotes and comments: as SQLite does
/// ('' and "" doubled, [..] and `..` names, flat comments), or as PostgreSQL
/// does (E'..' strings with backslash escapes, $tag$..$tag$ strings, nested
/// block comments).
enum class Reading { Standard, PostgreSQL };

/// The position of the first ";" outside quotes and comments in `sql` when
/// read the `reading` way; npos when there is none. An unterminated quote or
/// comment runs to the end.
std::size_t FirstSeparator(const std::string& sql, Reading reading) {
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char ch = sql[i];
        if (ch == ';') return i;
        if (ch == '-' && i + 1 < n && sql[i + 1] == '-') {
            // Resumes at the line break itself; a comment with no line break after it reaches the
            // end, so no separator can follow.
            i = sql.find('\n', i);
            if (i == std::string::npos) return std::string::npos;
            continue;
        }
        if (ch == '/' && i + 1 < n && sql[i + 1] == '*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (sql.compare(i, 2, "*/") == 0) {
                    --depth;
                    i += 2;
                } else if (reading == Reading::PostgreSQL && sql.compare(i, 2, "/*") == 0) {
                    ++depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (reading == Reading::PostgreSQL && ch == '$') {
            if (const std::size_t length = DollarTagLength(sql, i); length > 0) {
                // Searches for the whole tag from behind the opening one, so "$b$" or a lone "$"
                // within "$a$..$a$" does not end the string.
                const std::size_t end = sql.find(sql.substr(i, length), i + length);
                if (end == std::string::npos) return std::string::npos;
                i = end + length;
                continue;
            }
        }
        char close = 0;
        if (ch == '\'' || ch == '"') close = ch;
        if (reading == Reading::Standard && ch == '[') close = ']';
        if (reading == Reading::Standard && ch == '`') close = '`';
        if (close == 0) {
            ++i;
            continue;
        }
        // The E counts only as a prefix standing by itself: in "nameE'..'" it ends a name and
        // backslashes stay ordinary. The i < 2 test keeps sql[i - 2] within the text.
        const bool backslashes = reading == Reading::PostgreSQL && ch == '\'' && i > 0 &&
                                 (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !IsIdentifierChar(sql[i - 2]));
        ++i;
        while (i < n) {
            if (backslashes && sql[i] == '\\') {
                // Skips the escaped character too, so \' does not close the string. After a final
                // backslash i may pass n, which the i < n tests allow for.
                i += 2;
                continue;
            }
            // In 'it''s;' the pair is stepped over and the ";" stays quoted; "]" has no doubled
            // form and closes at once.
            if (sql[i] == close) {
                // A doubled closing quote stands for itself.
                if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        ++i;
    }
    return std::string::npos;
}

/// True when `sql` holds a ";" outside quotes and comments, read either way,
/// other than at its very end.
bool HoldsSecondStatement(const std::string& sql) {
    // Both readings must agree that nothing follows, since the text alone does not tell which
    // rules apply to it.
    for (Reading reading : {Reading::Standard, Reading::PostgreSQL}) {
        const std::size_t at = FirstSeparator(sql, reading);
        if (at == std::string::npos) continue;
        // The rest is blank when its first nonblank position equals its length. "SELECT 1; " has
        // ";" at 8 and size 10, so 1 equals 1 and it passes; "SELECT 1;;" gives 0 against 1 and is
        // refused, as is a comment after the ";".
        if (FirstNonBlank(sql.substr(at + 1)) != sql.size() - at - 1) return true;
    }
    return false;
}

}  // namespace

bool CTableViewerSource::IsQueryText(const std::string& text) {
    const std::size_t start = FirstNonBlank(text);
    // Six letters and one character after them must exist, which also keeps the reads below in
    // range. A bare "SELECT" is therefore a table name, and so is "SELECTED" by the test of the
    // next character.
    if (text.size() < start + 7) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[start + i])) != "SELECT"[i]) return false;
    }
    const char next = text[start + 6];
    return IsBlank(next) || next == '*' || next == '(';
}

std::string CTableViewerSource::Caption() const {
    if (IsQuery()) return "[ Query '" + text_ + "' ]";
    return "[ " + text_ + " Table ]";
}

bool CTableViewerSource::Check(std::string& reason) const {
    reason.clear();
    if (IsQuery()) {
        if (!HoldsSecondStatement(text_)) return true;
        reason = "The query must be a single SELECT statement.";
        return false;
    }
    // Splits at the first dot, as QuotedTable does. In "a.b.c" the second part is "b.c", whose dot
    // fails IsIdentifier; an empty part, as in ".b", fails too.
    const std::size_t dot = text_.find('.');
    const bool valid = dot == std::string::npos ? IsIdentifier(text_)
                                                : IsIdentifier(text_.substr(0, dot)) &&
                                                      IsIdentifier(text_.substr(dot + 1));
    if (valid) return true;
    reason = "'" + text_ + "' is not a valid table name.";
    return false;
}

std::string CTableViewerSource::QuotedTable(const IDBInfo& dialect) const {
    const std::size_t dot = text_.find('.');
    if (dot == std::string::npos) return dialect.FormatReservedWord(text_);
    // Each part is quoted by itself, so that the dot remains the separator between schema and
    // table.
    return dialect.FormatReservedWord(text_.substr(0, dot)) + "." +
           dialect.FormatReservedWord(text_.substr(dot + 1));
}

std::string CTableViewerSource::QueryBody() const {
    std::size_t end = text_.size();
    while (end > 0 && (IsBlank(text_[end - 1]) || text_[end - 1] == ';')) --end;
    return text_.substr(0, end);
}

std::string CTableViewerSource::CountStatement(const IDBInfo& dialect) const {
    // The line break before ")" ends a "--" comment on the query's last line, which would
    // otherwise swallow the parenthesis.
    if (IsQuery()) return "SELECT COUNT(*) AS TableRecordCount FROM (" + QueryBody() + "\n) q";
    return "SELECT COUNT(*) AS TableRecordCount FROM " + QuotedTable(dialect);
}

std::string CTableViewerSource::RowStatement(const IDBInfo& dialect) const {
    if (IsQuery()) return QueryBody();
    return "SELECT * FROM " + QuotedTable(dialect);
}

namespace {
/// `statement` read through the one-query cursor `cursor` of `dialect`;
/// false when the dialect has none.
bool ThroughCursor(const IDBInfo& dialect, const std::string& cursor, const std::string& statement,
                   CRowPager::Reading& reading) {
    // An empty text means that the dialect has no such cursor; page and close then stay unset and
    // the caller's statement remains in use.
    reading.open = dialect.FormatOpenCursor(cursor, statement);
    if (reading.open.empty()) return false;
    // The key is ignored because the cursor keeps its own position. The name is captured by value,
    // as the function outlives this call.
    reading.page = [cursor](std::optional<std::int64_t>, std::size_t rows) {
        return "FETCH FORWARD " + std::to_string(rows) + " FROM " + cursor;
    };
    reading.close = "CLOSE " + cursor;
    return true;
}
}  // namespace

CRowPager::Reading CTableViewerSource::RowReading(
    const std::shared_ptr<const IDBInfo>& dialect) const {
    CRowPager::Reading reading;
    reading.statement = RowStatement(*dialect);
    if (ThroughCursor(*dialect, "tavo_view_rows", reading.statement, reading)) return reading;
    // A probe with a dummy table name: an empty answer means that the dialect has no keyset pages.
    // A query is not paged this way, since its rows need not carry a row key.
    if (IsQuery() || dialect->FormatKeysetPage("t", "1=1", std::nullopt, 1).empty()) return reading;
    const std::string table = QuotedTable(*dialect);
    // Holding the shared pointer keeps the dialect alive for as long as the reading can ask for
    // pages.
    reading.page = [dialect, table](std::optional<std::int64_t> lastKey, std::size_t rows) {
        return dialect->FormatKeysetPage(table, "1=1", lastKey, static_cast<long>(rows));
    };
    reading.keyed = true;
    reading.keyName = "rowid";
    return reading;
}

CRowPager::Reading CTableViewerSource::CountReading(const IDBInfo& dialect) const {
    CRowPager::Reading reading;
    reading.statement = CountStatement(dialect);
    // The result can be ignored: without a cursor the count statement set above still stands.
    if (IsQuery()) ThroughCursor(dialect, "tavo_view_count", reading.statement, reading);
    return reading;
}

}  // namespace tavo
