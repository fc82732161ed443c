#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "clients/CTableFrame.h"
#include "platform/CLoadBulkWriter.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Recordset;
}

namespace tavo {

/// Identifiers (`TAVOIdent`: a name under a number) and the identifier values
/// of detail lines (`TAVODetailIdent`: one value of one identifier for one
/// line of one detail record of one load).
///
/// - Names are compared without regard to letter case, in the name cache and
///   in the lookups; of two rows with one name the lowest number counts.
/// - A new number is above every number in the identifier, detail-identifier
///   and rate-identifier tables and every number handed out or removed before
///   (the configuration's identifier counter), so a number is never given to
///   a second identifier, not even after the first was removed.
/// - A load creates missing identifiers inside its own transaction, each
///   insert under a savepoint; when another process took the number, the name
///   and the largest number are read again and the insert retried. Nothing is
///   committed here, so a load that rolls back leaves no new identifier (and
///   each load uses a fresh object, whose cache starts empty).
/// - An identifier is unused when no detail-identifier value and no
///   rate-identifier link carries its number.
///
/// Members return their failure result with the reason in `LastErrorMessage`,
/// emptied first (after the reference checks).
class CTableIdent : public CTableFrame {
  public:
    CTableIdent();
    ~CTableIdent();

    bool UseBulkLoad() const { return useBulkLoad_; }
    void SetUseBulkLoad(bool Value) { useBulkLoad_ = Value; }
    /// The loaders the bulk path makes (tests lend fakes).
    void SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory);

    /// Every identifier's number and description, ordered by name (for web
    /// pages); nullptr on failure.
    std::shared_ptr<ado::Recordset> GetIdentifiersAll();
    /// Writes one value, creating the identifier (its name in upper case) when
    /// none has the name. A negative `LoadTrackingUID` finishes the bulk load
    /// instead (False with an empty text without bulk mode or an open loader).
    bool AddDetailIdent(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                        const std::string& IdentName, const std::string& IdentValue);
    /// Adds an identifier under a new number (returned in `IdentNumber`, -1
    /// before the references are checked); the name is stored as given.
    bool AddIdent(const std::string& IdentName, const std::string& IdentDescription,
                  int32_t& IdentNumber, const std::string& IdentActiveFlag = "",
                  const vb::Variant& IdentReportFlag = vb::Variant());
    /// The number of the identifier of that name (any letter case; the lowest
    /// of several); -1 when there is none or on failure.
    int32_t GetIdentNumberFromIdentName(const std::string& IdentName);
    /// The value of an identifier for a detail line ("" when none is stored).
    std::string GetDetailIdentValue(int32_t DetailUID, int32_t DetailLine, int32_t IdentNumber);
    /// The identifier's texts, trimmed; False with no text when there is no such number.
    bool GetIdent(int32_t IdentUID, std::string& IdentName, std::string& IdentDescription,
                  std::string& IdentActiveFlag, std::string& IdentReportFlag);
    /// Number, name and description of every identifier, ordered by name, as a
    /// text array (column 1 to 3, row 1 to count).
    bool GetIdentList(vb::Variant& ListRet, long& ListCntRet);
    /// How many identifiers are unused; 0 on failure, with the reason in
    /// `LastErrorMessage` (empty after a count).
    int32_t GetUnusedIdentifiersCount();
    bool RemoveIdent(int32_t IdentUID);
    /// Deletes the values of a load; True also when the table does not exist.
    bool RemoveDetailLoad(int32_t LoadTrackingUID);
    bool UpdateIdent(int32_t IdentUID, const std::string& IdentName,
                     const std::string& IdentDescription, const std::string& IdentActiveFlag,
                     const std::string& IdentReportFlag);
    /// The columns of an identifier other than its number.
    struct IdentValues {
        std::string Name, Description, ActiveFlag, ReportFlag;
    };
    /// The editor's write of an identifier: only the columns whose value in
    /// `Values` differs from `Read` (as the editor read it), so what another
    /// user changed meanwhile in other columns stays. "The identifier
    /// <number> no longer exists." when no row has the number.
    bool UpdateIdentChanges(int32_t IdentUID, const IdentValues& Read, const IdentValues& Values);
    bool RemoveUnusedIdentifiers();

  private:
    bool LoadIdentCache();
    /// The number of a name, created when missing; -1 with the text on failure.
    int32_t GetOrAddIdentNumber(const std::string& IdentName);
    /// The number of an upper-cased name in the table (lowest first), or -1.
    int32_t FindNumber(const std::string& key);
    /// A new number, one above every identifier number in use and every
    /// number handed out or removed before; raises the counter's text as a
    /// run-time error when none can be taken.
    int32_t NextNumber();
    /// Keeps the numbers of the identifiers that `Condition` picks, about to
    /// be removed, from coming again; False with the configuration's text.
    bool KeepIdentTaken(const std::string& Condition);
    /// The WHERE condition of the unused identifiers.
    std::string UnusedCondition();
    bool useBulkLoad_ = false;
    bool cacheLoaded_ = false;
    std::map<std::string, int32_t> cache_;
    CLoadBulkWriter bulk_;
};

}  // namespace tavo
