#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/MIdCounters.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;

/// What the data-access classes of the access model and the report catalogue
/// share: the borrowed connection and configuration object, the last error
/// text, the run-time error convention, the tested success of writes and the
/// (column, row) lists.
class CTableStore {
  public:
    /// The shared connection; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn);
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    using Row = std::vector<vb::Variant>;

    CTableStore() = default;
    ~CTableStore() = default;

    /// Keeps the configuration object (not owned) and puts its object prefix
    /// once in front of every name of `tables` (not again when the first name
    /// already begins with it).
    void KeepSettings(CConfigSettings* Settings, std::span<std::string> tables);
    /// False with "The ADO Connection reference has not been set." without a
    /// connection; else empties the error text.
    bool CheckConnection();
    /// `CheckConnection`, then false with "The Config Settings reference has
    /// not been set." without a configuration object.
    bool CheckReferences();
    /// Keeps the text of a run-time error with the connection's error records;
    /// returns false.
    bool Fail(const std::exception& error);
    /// Runs `work`, turning a run-time error into `Fail`.
    bool Guarded(const std::function<bool()>& work);
    /// True when the connection's error records hold no error by the dialect's
    /// rules. Raises "Object required" without a configuration object.
    bool Tested();
    /// Whether the table exists, asked of the configuration object's dialect;
    /// False when the question fails. Raises "Object required" without a
    /// configuration object.
    bool TableExists(const std::string& table);
    /// A new id of rows that `Counter` numbers, above every id `LargestSql`
    /// finds (`CConfigSettings::TakeNextId`); False with its text.
    bool TakeNextId(const MIdCounters::IdCounter& Counter, const std::string& LargestSql,
                    int32_t& Id);
    /// Keeps the id of a row about to be removed from coming again
    /// (`CConfigSettings::KeepIdTaken`); False with its text.
    bool KeepIdTaken(const MIdCounters::IdCounter& Counter, int32_t Id);
    /// Holds the row of `Table` whose key column `KeyColumn` is `Id` until the
    /// caller's transaction ends: a write of it takes the database's write
    /// lock (SQLite) or the row's lock (PostgreSQL), so that another program's
    /// removal of the row comes wholly before or after that transaction. True
    /// when the row is stored.
    bool RowHeld(const std::string& Table, const std::string& KeyColumn, int32_t Id);
    /// `RowHeld` for report `ReportID` of `ReportTable`.
    bool ReportHeld(const std::string& ReportTable, int32_t ReportID);
    /// `ReportHeld` for a row about to name the report: False with "Report
    /// <id> does not exist." when it is not stored.
    bool RequireReport(const std::string& ReportTable, int32_t ReportID);
    /// Runs a statement that returns no rows.
    void Execute(const std::string& sql);
    /// Runs a statement that returns no rows; the number of rows it changed
    /// (-1 when the driver does not tell).
    long ExecuteCounting(const std::string& sql);
    /// Empties `ListRet` and `ListCntRet`, then fills a (column, row) text
    /// array from 1 with `row` of each record of `sql`. A failure keeps the
    /// rows read before it.
    bool FillList(const std::string& sql, int columns,
                  const std::function<Row(ado::Recordset&)>& row, vb::Variant& ListRet,
                  long& ListCntRet);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
};

}  // namespace tavo
