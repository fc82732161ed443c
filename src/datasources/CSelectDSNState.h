#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tavo {

class IDBInfo;

/// The values of the data-source editor besides its controls: the five stored
/// values, the database type remembered from the preset name, the cancel
/// flag, the Owner/Schema proposal for a clicked data source and the storing
/// of OK and Cancel.
class CSelectDSNState {
  public:
    /// The dialect of a DSN; by default MAdoHelper::GetDBInfoFromDataSourceName
    /// without a warning.
    using DialectOf = std::function<std::shared_ptr<IDBInfo>(const std::string& dsn)>;

    explicit CSelectDSNState(DialectOf dialectOf = {});

    const std::string& Name() const { return name_; }
    const std::string& UserId() const { return userId_; }
    const std::string& Password() const { return password_; }
    const std::string& Params() const { return params_; }
    const std::string& Prefix() const { return prefix_; }
    /// The EDBType remembered by the last PresetName; 0 until then.
    int RememberedType() const { return rememberedType_; }
    bool UserCancelFlag() const { return cancel_; }

    /// Stores the name and remembers its dialect's DBType.
    void PresetName(const std::string& name);
    void PresetUserId(const std::string& value) { userId_ = value; }
    void PresetPassword(const std::string& value) { password_ = value; }
    void PresetParams(const std::string& value) { params_ = value; }
    /// Stores the prefix, which the Owner/Schema proposal also remembers.
    void PresetPrefix(const std::string& value) { prefix_ = value; }

    /// The Owner/Schema text for a clicked data source: the stored prefix when
    /// a type was remembered, a prefix is stored and the row's dialect has
    /// that type; else the dialect's default prefix ("dbo." for SQL Server).
    std::string ProposedPrefix(const std::string& rowDsn) const;

    /// The boxes and the selected row at OK or Cancel.
    struct Boxes {
        bool rowSelected = false;
        std::string rowName, userId, password, params, prefix;
    };
    /// OK: stores the selection (all five empty without a selected row) and
    /// clears the cancel flag.
    void Ok(const Boxes& boxes);
    /// Cancel: stores the selection as OK does and sets the cancel flag.
    void Cancel(const Boxes& boxes);
    /// The close box: stores nothing and sets the cancel flag.
    void CloseBox() { cancel_ = true; }
    /// The window loads: the cancel flag is cleared.
    void Loaded() { cancel_ = false; }

  private:
    void Store(const Boxes& boxes);

    DialectOf dialectOf_;
    std::string name_, userId_, password_, params_, prefix_;
    int rememberedType_ = 0;
    bool cancel_ = false;
};

}  // namespace tavo
