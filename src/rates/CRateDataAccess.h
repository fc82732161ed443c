#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "rates/CPrefixedTableNames.h"
#include "vb/OleDate.h"

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;
class IDBInfo;

/// What the data-access classes of the rate model share: the lent connection
/// and configuration object, `LastErrorMessage`, the prefixed object names,
/// the one place where a caught run-time error becomes the library's "Err#"
/// text, and the pieces of SQL text.
///
/// Only names from the table registry (or fixed view names) with the
/// configuration's object prefix reach a statement as identifiers; every
/// value goes in as a literal: texts between single quotes with their quotes
/// doubled (a text holding a NUL character is refused), numbers with "." as
/// the decimal point, dates as the dialect's literal and "no date" (year 100)
/// as NULL.
class CRateDataAccess {
  public:
    virtual ~CRateDataAccess();
    CRateDataAccess(const CRateDataAccess&) = delete;
    CRateDataAccess& operator=(const CRateDataAccess&) = delete;

    /// The shared connection; never opened, closed or replaced here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn);
    /// The configuration object (not owned): its dialect, and its object
    /// prefix in front of every object name.
    void SetConfigSettingsRef(CConfigSettings* Settings);
    /// The reason of the last failure; "" after a success.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    explicit CRateDataAccess(std::vector<std::string> BaseNames);

    static constexpr const char* NoConnectionText = "The ADO Connection reference has not been set.";
    static constexpr const char* NoSettingsText = "The Config Settings reference has not been set.";

    /// The prefixed object name at `Index` of the base names.
    const std::string& Name(std::size_t Index) const { return names_[Index]; }

    /// False with the reference-missing text when there is no connection;
    /// otherwise empties `LastErrorMessage`.
    bool CheckConnection();
    /// The same for the connection, then the configuration object.
    bool CheckReferences();
    /// Sets `Text` as the reason and returns false.
    bool Refuse(const std::string& Text);
    /// Sets `Text` as the reason and returns `Failure`.
    template <class T>
    T Refuse(const std::string& Text, T Failure) {
        lastErrorMessage_ = Text;
        return Failure;
    }

    /// Runs `work`; a run-time error ends it with `failure` and the "Err#"
    /// text (with the connection's provider records) in `LastErrorMessage`.
    template <class T, class Work>
    T Guarded(T failure, Work&& work) {
        try {
            return work();
        } catch (const std::exception& e) {
            Fail(e);
            return failure;
        }
    }
    /// The "Err#" text of a caught error into `LastErrorMessage`.
    void Fail(const std::exception& Error);

    /// `Value` as an SQL text literal.
    static std::string Text(const std::string& Value);
    /// `Value` with "." as the decimal point.
    static std::string Number(double Value);
    /// The dialect's date literal, NULL for "no date".
    std::string DateLiteral(vb::Date Value);
    /// The configuration's dialect; without a configuration object the
    /// dialect of the connection's database product.
    std::shared_ptr<IDBInfo> Dialect();

    /// Runs a statement without records.
    void Execute(const std::string& Sql);
    /// Runs a query and returns its (open) rows.
    std::shared_ptr<ado::Recordset> Query(const std::string& Sql);
    /// True when the connection holds no provider record that counts as an error.
    bool NoProviderError();

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;

  private:
    CPrefixedTableNames names_;
};

}  // namespace tavo
