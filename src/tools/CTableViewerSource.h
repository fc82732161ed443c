#pragma once

#include <memory>
#include <string>

#include "tools/CRowPager.h"

namespace tavo {

class IDBInfo;

/// What the table viewer shows: a table by its name, or the rows of one query
/// text. It decides which of the two a text is, builds the count statement,
/// the row statement and the frame caption, and refuses what the viewer must
/// not run.
///
/// A text is a query when it begins, after leading blanks, with the word
/// SELECT in any letter case followed by a blank, a line break, "*" or "(";
/// any other text is a table name. A table name must be an identifier
/// (letters, digits, "_", "$", "#", "@", not beginning with a digit or "$"),
/// optionally after one schema part and "."; it is quoted by the dialect. A
/// query must be one statement: no ";" outside quotes and comments, except at
/// its end. Beyond that check, the viewer's statements are read so that the
/// database itself refuses a text of more than one statement: on PostgreSQL
/// through a cursor the server opens on exactly one query; the SQLite driver
/// refuses a second statement on its own.
class CTableViewerSource {
  public:
    CTableViewerSource() = default;
    explicit CTableViewerSource(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    void Text(std::string text) { text_ = std::move(text); }

    /// Whether `text` is a query text rather than a table name.
    static bool IsQueryText(const std::string& text);
    bool IsQuery() const { return IsQueryText(text_); }

    /// "[ Query '<text>' ]" for a query, "[ <name> Table ]" for a table.
    std::string Caption() const;

    /// True when the viewer may run the text; otherwise false with the reason
    /// for the user in `reason`.
    bool Check(std::string& reason) const;

    /// "SELECT COUNT(*) AS TableRecordCount FROM " + the quoted table, or for
    /// a query "SELECT COUNT(*) AS TableRecordCount FROM (" + query + ") q".
    /// Only for a text that passed Check.
    std::string CountStatement(const IDBInfo& dialect) const;
    /// "SELECT * FROM " + the quoted table, or the query without the ";" and
    /// blanks that end it. Only for a text that passed Check.
    std::string RowStatement(const IDBInfo& dialect) const;

    /// How the viewer reads the rows on `dialect`: a table on a product that
    /// reads in keyset pages (SQLite) page after page by its row key, and as
    /// the row statement streamed where it has none (a view, a table without
    /// row ids, or one with a column of that name); on a product with a
    /// one-query cursor (PostgreSQL) through that cursor, named
    /// "tavo_view_rows"; else the row statement streamed. Only for a text
    /// that passed Check.
    CRowPager::Reading RowReading(const std::shared_ptr<const IDBInfo>& dialect) const;
    /// How the viewer reads the count: a query's through a one-query cursor
    /// named "tavo_view_count" where the product has one, else the count
    /// statement. A table's count is the count statement itself (its text is
    /// made here from a checked name), so the server may plan it in parallel,
    /// which it never does for a cursor. Only for a text that passed Check.
    CRowPager::Reading CountReading(const IDBInfo& dialect) const;

  private:
    std::string QuotedTable(const IDBInfo& dialect) const;
    std::string QueryBody() const;

    std::string text_;
};

}  // namespace tavo
