/*
 * Lists the values of one registry key as CRegValue objects. Refresh enumerates the key for the
 * names, then has one object per name read itself, so the type conversion stays in CRegValue. The
 * objects are shared: one handed out earlier survives the next Refresh.
 */
#include "utilities/CRegValueList.h"

#include "utilities/CRegValue_p.h"

namespace tavo {

std::shared_ptr<CRegValue> CRegValueList::ItemByIndex(long Index) const {
    if (Index < 1 || Index > Count()) return nullptr;
    return items_[static_cast<std::size_t>(Index - 1)];
}

std::shared_ptr<CRegValue> CRegValueList::ItemByName(const std::string& Name) const {
    for (const auto& item : items_) {
        if (win::Registry::SameName(item->ValueName(), Name)) return item;
    }
    return nullptr;
}

void CRegValueList::SetTargetMachine(const std::string& value) {
    targetMachine_ = regwrap::NormalizeMachine(value);
}

bool CRegValueList::Refresh() {
    items_.clear();
    if (!regwrap::Connect(targetMachine_, "CRegValueList::Refresh()", lastErrorMessage_))
        return false;
    std::vector<win::RegData> values;
    if (win::Registry::EnumValues(key_, subKey_, values) != win::RegOk) return false;
    for (const auto& data : values) {
        auto item = std::make_shared<CRegValue>();
        item->SetTargetMachine(targetMachine_);
        item->SetKey(key_);
        item->SetSubKey(subKey_);
        item->SetValueName(data.name);
        // Skips the hive's write test, so listing works without write rights.
        item->SetReadOnly(true);
        // The result is not checked: an item whose read fails stays listed with its own
        // LastErrorMessage.
        item->Refresh();
        items_.push_back(std::move(item));
    }
    return true;
}

}  // namespace tavo
