#pragma once

#include <string>

#include "rates/CRateDataAccess.h"
#include "vb/Variant.h"

namespace tavo {

/// The CPU normalisation factors (`TAVOCPUNormalization`): one factor per
/// system and work id (the application or subsystem within the system; may be
/// blank). Work ids pass through the dialect's empty-string form in every
/// statement.
///
/// Every member needs both references and empties `LastErrorMessage` when it
/// starts; a run-time error gives False with the "Err#" text.
class CTableProcess : public CRateDataAccess {
  public:
    CTableProcess();

    /// Adds a row. "System ID cannot be blank."; "System ID / Work ID
    /// combination already exists.".
    bool AddCPUNormFactor(const std::string& SystemID, const std::string& WorkID, double Factor);
    /// Reads a factor (0 first; a NULL factor reads as 0). "SystemID cannot be
    /// blank."; False with no text when the pair has no row.
    bool GetCpuNormFactor(const std::string& SystemID, const std::string& WorkID, double& Factor);
    /// True when the pair has a row. Else False with "The CPU normalization
    /// factor of system '<system>' and work '<work>' no longer exists.", or
    /// the error that kept it from being read.
    bool RequireCpuNormFactor(const std::string& SystemID, const std::string& WorkID);
    /// Every row by SystemID, WorkID: (1) SystemID trimmed, (2) WorkID as
    /// stored, (3) Factor in the user's number format.
    bool GetCpuNormFactorList(vb::Variant& ListRet, long& ListCntRet);
    /// Removes a pair's row; a missing table is success with nothing removed.
    bool RemoveCpuNormFactor(const std::string& SystemID, const std::string& WorkID);
    /// Removes every row; a missing table is success.
    bool RemoveAllCpuNormFactors();
    /// Writes a pair's factor (a pair without a row: True, nothing changed).
    /// "SystemID cannot be blank.".
    bool UpdateCpuNormFactor(const std::string& SystemID, const std::string& WorkID,
                             double Factor);
    /// The editor's write of a pair's factor: written only when it differs
    /// from `ReadFactor` (the factor the editor read); a pair removed
    /// meanwhile is not written: "The CPU normalization factor of system
    /// '<system>' and work '<work>' no longer exists.".
    bool UpdateCpuNormFactorChanges(const std::string& SystemID, const std::string& WorkID,
                                    double ReadFactor, double Factor);

  private:
    std::string PairWhere(const std::string& SystemID, const std::string& WorkID,
                          const char* workEquals);
    bool DeleteWhere(const std::string& Where);
};

}  // namespace tavo
