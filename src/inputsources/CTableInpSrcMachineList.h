#pragma once

#include <string>
#include <vector>

#include "platform/CTableStore.h"

namespace tavo {

/// The machine list: the machines whose input sources the administrator
/// works with, in `TAVOInpSrcMachineList` (column `MachineName`; the
/// configured object prefix in front once a configuration object is set).
///
/// A member without the connection fails with "The ADO Connection reference
/// has not been set."; `AddMachine` also needs the configuration object ("The
/// Config Settings reference has not been set."). A run-time error gives the
/// library's "Err#" text.
class CTableInpSrcMachineList : public CTableStore {
  public:
    CTableInpSrcMachineList();
    CTableInpSrcMachineList(const CTableInpSrcMachineList&) = delete;
    CTableInpSrcMachineList& operator=(const CTableInpSrcMachineList&) = delete;

    void SetConfigSettingsRef(CConfigSettings* Settings);

    /// Adds the name trimmed and upper-cased. A name already listed is refused
    /// by the table's key; a name over 255 characters with "The machine name
    /// is longer than 255 characters.". A provider error without a raised
    /// error gives False with no text.
    bool AddMachine(const std::string& MachineName);
    /// All names in name order, as stored, in `MachineListRet` (count in
    /// `MachineListRetCnt`); both emptied first, also when the call fails.
    bool GetMachineList(long& MachineListRetCnt, std::vector<std::string>& MachineListRet);
    /// Removes the rows of exactly this name; a name not listed is no failure.
    bool RemoveMachine(const std::string& MachineName);

  private:
    std::string table_;
};

}  // namespace tavo
