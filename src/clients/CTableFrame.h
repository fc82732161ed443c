#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;
class IDBInfo;

/// What the data classes of clients and account codes share: the lent
/// connection and configuration object, the table names with the object
/// prefix, `LastErrorMessage`, the reference checks, the text of a caught
/// error and the provider error test.
///
/// A member that raises inside `Guarded` ends with False and the library's
/// "Err#" text in `LastErrorMessage`.
class CTableFrame {
  public:
    CTableFrame(const CTableFrame&) = delete;
    CTableFrame& operator=(const CTableFrame&) = delete;

    /// The caller's open connection; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn);
    /// The configuration object (not owned): its dialect, and its object
    /// prefix, put once in front of every table name (only the first name is
    /// tested, so setting it again changes nothing).
    void SetConfigSettingsRef(CConfigSettings* Settings);
    /// The text of the last failure; "" after a call that did not fail.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Whether the last failure was an error of the database or of a
    /// statement (raised inside `Guarded`), not a refusal of the data such as
    /// a row that no longer exists: the caller then says what it could not
    /// do before the reason.
    bool LastFailureWasAnError() const { return lastFailureWasAnError_; }

  protected:
    /// `tableIds` are the registry ids of the class's tables, in the order of
    /// its own table enumeration.
    explicit CTableFrame(const std::vector<long>& tableIds);
    ~CTableFrame();

    /// "The ADO Connection reference has not been set." when there is none;
    /// else clears `LastErrorMessage`.
    bool CheckConnection();
    /// `CheckConnection`, then "The Config Settings reference has not been set.".
    bool CheckReferences();
    /// Sets `LastErrorMessage` to `text` and returns False.
    bool Refuse(const std::string& text);
    /// Runs `work`; an error raised inside becomes the "Err#" text and False.
    template <class Work>
    bool Guarded(Work&& work) {
        try {
            return work();
        } catch (const std::exception& e) {
            return Fail(e);
        }
    }
    bool Fail(const std::exception& error);
    /// After a failed write: when the connection's last errors refuse a key
    /// that is already taken, `LastErrorMessage` becomes the sentence
    /// `What` + " '" + `Key` + "' already exists." (the driver's text goes
    /// to the event log). Returns False.
    bool KeyTaken(const std::string& What, const std::string& Key);
    /// The error test: no provider error of the connection counts as real for
    /// the configuration's dialect. Raises "Object required" without one.
    bool Tested();
    /// The configuration's dialect; raises "Object required" without one.
    std::shared_ptr<IDBInfo> Dialect();
    /// True when the database holds `table` (the name as used in statements);
    /// raises when the lookup cannot be made.
    bool TableExists(const std::string& table);
    /// Runs a statement that returns no rows.
    void Execute(const std::string& sql);
    /// Runs a query; all its rows are fetched.
    std::shared_ptr<ado::Recordset> Query(const std::string& sql);
    /// The table name of position `index` of the ids given at creation.
    const std::string& Table(int index) const { return tables_[static_cast<std::size_t>(index)]; }
    /// A configuration made from the connection's own string, when none was
    /// lent; kept for later calls.
    void EnsureConfiguration();

    /// `Text` between single quotes, every quote doubled. A text holding a NUL
    /// character raises the run-time error 5: no statement can carry it.
    static std::string Literal(const std::string& Text);
    static bool IsBlank(const std::string& Text);
    /// A text list (column, row) from 1 of `columns` columns and no rows.
    static vb::VariantArray EmptyList(long columns);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    bool lastFailureWasAnError_ = false;

  private:
    std::vector<std::string> tables_;
    std::unique_ptr<CConfigSettings> ownSettings_;
};

}  // namespace tavo
