/*
 * Holds what the data-source editor takes in and gives back. PresetName looks up the dialect and
 * keeps its type, which ProposedPrefix later compares with that of a clicked row; Ok and Cancel
 * both go through Store and differ only in the flag.
 */
#include "datasources/CSelectDSNState.h"

#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"

namespace tavo {

CSelectDSNState::CSelectDSNState(DialectOf dialectOf) : dialectOf_(std::move(dialectOf)) {
    if (!dialectOf_) {
        dialectOf_ = [](const std::string& dsn) {
            std::shared_ptr<IDBInfo> dialect;
            MAdoHelper::GetDBInfoFromDataSourceName(dsn, dialect, /*ShowWarning=*/false);
            return dialect;
        };
    }
}

void CSelectDSNState::PresetName(const std::string& name) {
    name_ = name;
    const std::shared_ptr<IDBInfo> dialect = dialectOf_(name);
    rememberedType_ = dialect ? static_cast<int>(dialect->DBType()) : 0;
}

std::string CSelectDSNState::ProposedPrefix(const std::string& rowDsn) const {
    const std::shared_ptr<IDBInfo> dialect = dialectOf_(rowDsn);
    if (!dialect) return "";
    // Type 0 stands for no preset name or one without a dialect; the stored prefix is then not
    // carried over.
    if (rememberedType_ != 0 && !prefix_.empty() &&
        static_cast<int>(dialect->DBType()) == rememberedType_)
        return prefix_;
    return dialect->ObjectPrefix();
}

void CSelectDSNState::Store(const Boxes& boxes) {
    if (!boxes.rowSelected) {
        // Without a selected row the texts in the boxes are dropped too, not only the name.
        name_.clear();
        userId_.clear();
        password_.clear();
        params_.clear();
        prefix_.clear();
        return;
    }
    name_ = boxes.rowName;
    userId_ = boxes.userId;
    password_ = boxes.password;
    params_ = boxes.params;
    prefix_ = boxes.prefix;
}

void CSelectDSNState::Ok(const Boxes& boxes) {
    Store(boxes);
    cancel_ = false;
}

void CSelectDSNState::Cancel(const Boxes& boxes) {
    Store(boxes);
    cancel_ = true;
}

}  // namespace tavo
