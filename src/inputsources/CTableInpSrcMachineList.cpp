/*
 * Keeps a table of machine names through SQL statements on the connection held by the base class.
 * Each operation first checks the references it needs, then runs its statement inside Guarded,
 * which turns a run-time error into a failed call with a text. Names are normalised only when
 * added, so listing and removing work with the stored spelling.
 */
#include "inputsources/CTableInpSrcMachineList.h"

#include <span>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "inputsources/MInpSrcText.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "schema/CTableManager.h"
#include "vb/Strings.h"

namespace tavo {

CTableInpSrcMachineList::CTableInpSrcMachineList()
    : table_(CTableManager().GetTableName(EAdminTable_InpSrcMachineList)) {}

void CTableInpSrcMachineList::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, std::span<std::string>(&table_, 1));
}

bool CTableInpSrcMachineList::AddMachine(const std::string& MachineName) {
    if (!CheckReferences()) return false;
    const std::string name = vb::UCase(vb::Trim(MachineName));
    // An empty text means the name fits, so this assignment also clears the message of an earlier
    // call. Trimming comes first, so surrounding blanks do not count towards the length.
    lastErrorMessage_ = MInpSrcText::TooLong(name, "machine name");
    if (!lastErrorMessage_.empty()) return false;
    return Guarded([&] {
        Execute("INSERT INTO " + table_ + " (MachineName) VALUES (" + MSqlText::Literal(name) +
                ")");
        return Tested();
    });
}

bool CTableInpSrcMachineList::GetMachineList(long& MachineListRetCnt,
                                             std::vector<std::string>& MachineListRet) {
    MachineListRet.clear();
    MachineListRetCnt = 0;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + table_ + " ORDER BY MachineName");
        for (; rs && rs->State() == ado::adStateOpen && !rs->Eof(); rs->MoveNext()) {
            MachineListRet.push_back(
                vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("MachineName"))));
            ++MachineListRetCnt;
        }
        return true;
    });
}

bool CTableInpSrcMachineList::RemoveMachine(const std::string& MachineName) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        // The name is compared as passed, without AddMachine's trimming and upper-casing, so pass
        // it as GetMachineList returned it.
        Execute("DELETE FROM " + table_ + " WHERE MachineName=" + MSqlText::Literal(MachineName));
        return true;
    });
}

}  // namespace tavo
