#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavo {

/// A comma-separated table file of a process definition (the proration table,
/// the account code conversion table): Windows-1252 text with CR LF, one row
/// per line, no header line, each line split at every comma with no quoting,
/// so what is written reads back the same.
class CTableFile {
  public:
    using Row = std::vector<std::string>;

    explicit CTableFile(std::size_t fieldCount) : fieldCount_(fieldCount) {}
    virtual ~CTableFile() = default;

    std::size_t FieldCount() const { return fieldCount_; }
    std::vector<Row>& Rows() { return rows_; }
    const std::vector<Row>& Rows() const { return rows_; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Replaces the rows with those of `path`; a missing file is an empty
    /// table, missing fields are empty. A line with more fields than the table
    /// has fails with "line n has m fields" and leaves the rows empty.
    virtual bool Load(const std::string& path);
    /// Writes every row through a temporary file renamed over `path`; a value
    /// Windows-1252 cannot hold fails the save and nothing is written.
    bool Save(const std::string& path);

    /// "" when `text` may stand in a cell; otherwise the refusal "A value
    /// cannot contain a comma, a double quote or the character 'c'." naming
    /// the first character that may not (a comma, a double quote, or one that
    /// Windows-1252 cannot hold).
    static std::string CellRefusal(const std::string& text);

  private:
    std::size_t fieldCount_;
    std::vector<Row> rows_;
    std::string lastErrorMessage_;
};

/// A proration table: original account code, new account code, percentage
/// and rate code ("All" for every rate code).
class CProrationTable : public CTableFile {
  public:
    CProrationTable() : CTableFile(4) {}

    /// The cells of a new entry: "", "", "100", "All".
    static Row NewRow();
    /// A percentage as an accepted edit: a number under the user's regional
    /// settings in the invariant form ("." decimal), anything else "100".
    static std::string AcceptedPercentage(const std::string& text);
    /// A rate code as an accepted edit: "All" when only blanks, else as typed.
    static std::string AcceptedRateCode(const std::string& text);
    /// OK's rules: both account codes trimmed, rows with either empty removed;
    /// then the percentage and rate code of every row as accepted edits.
    void Normalise();
};

/// An account code conversion table: low and high identification codes and
/// an account code value, which may refer to numbered fields "@0" to "@9".
class CAcctConversionTable : public CTableFile {
  public:
    CAcctConversionTable() : CTableFile(3) {}

    /// As the base, then rows whose three cells are empty are dropped.
    bool Load(const std::string& path) override;

    /// The 1-based number of the first row whose value holds `text`; 0 when
    /// none does.
    long FirstRowHolding(const std::string& text) const;
    /// The 1-based numbers of every row whose value holds `text`.
    std::vector<long> RowsHolding(const std::string& text) const;
    /// Every field reference of every value one higher: "@8" to "@9" first,
    /// down to "@0" to "@1", so no reference moves twice.
    void RaiseReferences();
    /// Every field reference one lower: "@1" to "@0" first, up to "@9" to
    /// "@8"; "@0" stays.
    void LowerReferences();

    /// "Re-number Fields: One-Relative": asks, checks and re-numbers through
    /// host message boxes ("There are no rows to modify." for an empty table;
    /// the question; the refusal naming the first row holding "@9"; the
    /// "already one-relative" question when no value holds "@0"; "Re-numbering
    /// complete."). True when the references were raised.
    bool RenumberOneRelative();
    /// "Re-number Fields:  Zero-Relative": the question, then the "already
    /// zero-relative" question once for every row holding "@0" (No at any
    /// leaves the table as it was), the lowering and "Re-numbering complete.".
    /// An empty table is asked about too. True when the references were lowered.
    bool RenumberZeroRelative();
};

}  // namespace tavo
