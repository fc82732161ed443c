#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CTableStore.h"
#include "vb/Variant.h"

namespace tavo {

/// E-mail report distribution: cycles (named e-mail settings), their numbered
/// requests (one report, one distribution type, one user or user group) and
/// the request parameters (request 0 of a cycle holds a report's defaults for
/// all users).
///
/// Rules shared by every member (those of the other report stores):
/// - The readers need the connection ("The ADO Connection reference has not
///   been set."); the writers also the configuration object ("The Config
///   Settings reference has not been set."). `LastErrorMessage` is emptied when
///   a call starts.
/// - A run-time error (a refused statement included) ends a member with its
///   failure result and the library's "Err#" text. A write counts as done when
///   the connection reports no error by the dialect's rules after it.
/// - Texts reach SQL quote-doubled (a NUL is refused); numbers as decimals.
/// - Lists fill a (column, row) text array from 1 and the row count; both are
///   emptied first, and a list that fails keeps the rows read before.
class CTableReportDistribution : public CTableStore {
  public:
    /// Names are cut to this many characters when a cycle is added.
    static constexpr long MaxReportCycleNameLength = 128;

    CTableReportDistribution();
    CTableReportDistribution(const CTableReportDistribution&) = delete;
    CTableReportDistribution& operator=(const CTableReportDistribution&) = delete;

    /// The configuration object (not owned): its dialect, and its object
    /// prefix, put once in front of all five table names.
    void SetConfigSettingsRef(CConfigSettings* Settings);

    /// The cycles by number: id, name and description, trimmed.
    bool GetReportDistributionCycleList(vb::Variant& ListRet, long& ListCntRet);
    /// The requests of a cycle: request id, the user or group id and
    /// "report file - report name", trimmed; a request with both a user and
    /// a group is listed twice, one with neither not at all.
    bool GetReportDistributionList(int32_t ReportCycleID, vb::Variant& ListRet, long& ListCntRet);
    /// The parameters of a report that the reporting web site offers, with
    /// the values stored for the request: two arrays (2, n) holding the names
    /// and the values in entry 1 of each row. The definition is read by the
    /// reporting component from the custom report folder, else from the
    /// standard one; the web site's control files (below the parent of the
    /// current folder, "Server/Web/TAVOReporting/TAVOPARAMETERS/TAVOCOMPONENTS",
    /// names matched without regard to case) narrow the list when their
    /// folder exists. A report file or parameter name that would leave its
    /// folder counts as absent. A report that cannot be read fails with
    /// "Unable to retrieve report for report: " + its id, followed, when the
    /// database refused the read, by a line break and the reason.
    bool GetReportDistributionParmList(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID,
                                       vb::Variant& ListNameRet, vb::Variant& ListValueRet,
                                       long& ListCntRet);
    /// A parameter as GetReportDistributionParms lists it.
    struct Parameter {
        std::string name;
        /// The value stored, else the one the list offers ("1" for
        /// INVOICELEVEL of request 0, else "").
        std::string value;
        /// Whether `value` is the one stored.
        bool stored = false;
    };
    /// The parameters of GetReportDistributionParmList, each value read once,
    /// with whether it is stored: what the list shows and what it read as
    /// stored are one read. Emptied first; a list that fails keeps the
    /// parameters read before.
    bool GetReportDistributionParms(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID,
                                    std::vector<Parameter>& Parameters);
    /// The distribution types: type id, text trimmed, and an empty third entry.
    bool GetReportDistributionTypes(vb::Variant& ListRet, long& ListCntRet);
    /// The number for a new request of the cycle, taken at once: one more than
    /// every request number of any cycle and every number handed out or
    /// removed before (1 for the first), so a removed request's number never
    /// names another and two administrators never get one number; 0 with the
    /// reason when none can be taken.
    int32_t GetNextRequestID(int32_t ReportCycleID);
    /// Adds a cycle with a new number, one more than the largest and than
    /// every number handed out or removed before, the name cut to 128
    /// characters, an empty description and link type 1. Refused in order:
    /// "The ReportCycle Name field cannot be blank.", "The Report Cycle name
    /// already exists.", "The Report Cycle name can not have Single or Double
    /// quotes.".
    bool AddReportCycle(const std::string& ReportCycleName, int32_t& ReportCycleIDRet);
    /// Reads a cycle's columns as stored. "ReportCycle ID was not specified"
    /// for 0 or less; a number without a row fails with the provider's text.
    bool GetReportCycle(int32_t ReportCycleID, std::string& ReportCycleName,
                        std::string& ReportCycleDescription, std::string& EmailFromAddress,
                        std::string& EmailSubject, std::string& EmailText, std::string& WebSiteTAVO,
                        std::string& WebSiteReports, int32_t& LinkType, std::string& MailServer,
                        int32_t& UserSelectable, std::string& EmailAdminAddress);
    /// The cycle's name as stored; "" with the reason on failure.
    std::string GetReportCycleName(int32_t ReportCycleID);
    /// Reads one request ("" for a NULL user or group): the group id trimmed,
    /// the user id as the column holds it (a CHAR column's padding included),
    /// so that `MUserIds::Matching` finds the very user. No row: False with
    /// the provider's text and the outputs unchanged.
    bool GetReportDistribution(int32_t ReportCycleID, int32_t RequestID, std::string& UserId,
                               std::string& GroupID, int32_t& ReportID, int32_t& ReportFormat);
    /// The value stored for one parameter; False (with no text) when none is.
    bool GetReportDistributionParmValue(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID,
                                        const std::string& ParmName, std::string& ParmValue);
    /// Writes every column of a cycle. With link type 2 the request types
    /// that link to reports or files need the reports URL ("The Reports URL
    /// field cannot be blank.") and those that link to the web site the
    /// server URL ("The TAVO Server URL field cannot be blank."). A name with
    /// a quote is refused as `AddReportCycle` refuses it.
    bool UpdateReportCycle(int32_t ReportCycleID, const std::string& ReportCycleName,
                           const std::string& ReportCycleDescription,
                           const std::string& EmailFromAddress, const std::string& EmailSubject,
                           const std::string& EmailText, const std::string& WebSiteTAVO,
                           const std::string& WebSiteReports, int32_t LinkType,
                           const std::string& MailServer, int32_t UserSelectable,
                           const std::string& EmailAdminAddress);
    /// A cycle's columns as its editor shows and saves them.
    struct ReportCycleValues {
        std::string Name;
        std::string Description;
        std::string EmailFromAddress;
        std::string EmailSubject;
        std::string EmailText;
        std::string WebSiteTAVO;
        std::string WebSiteReports;
        int32_t LinkType = 1;
        std::string MailServer;
        int32_t UserSelectable = 1;
        std::string EmailAdminAddress;
    };
    /// The cycle editor's write: only the columns whose value in `Values`
    /// differs from `Read` (the cycle as the editor read it), so what another
    /// administrator changed meanwhile in other columns stays; checked as
    /// `UpdateReportCycle` checks. "Report cycle <id> no longer exists." when
    /// the row is gone.
    bool UpdateReportCycleChanges(int32_t ReportCycleID, const ReportCycleValues& Read,
                                  const ReportCycleValues& Values);
    /// A request's columns as its window shows and saves them; a blank user
    /// or group id is NULL.
    struct RequestValues {
        std::string UserId;
        std::string GroupID;
        int32_t ReportID = 0;
        int32_t ReportFormat = 0;
    };
    /// Adds a request to a stored cycle: "Report cycle <id> no longer
    /// exists." without the cycle, "Report <id> does not exist." without the
    /// report in the catalogue, "Request <n> of report cycle <id> already
    /// exists." when another administrator took the number (nothing written).
    /// Decided in the transaction that adds the row, which holds the cycle's
    /// and the report's rows: a removal of either by another program waits
    /// for it, and one that came first makes it refuse.
    bool AddReportDistribution(int32_t ReportCycleID, int32_t RequestID,
                               const RequestValues& Values);
    /// The request window's write of a stored request: only the columns that
    /// differ from `Read`, holding the cycle's row as `AddReportDistribution`
    /// does ("Report cycle <id> no longer exists."); a request removed
    /// meanwhile is not brought back: "Request <n> of report cycle <id> no
    /// longer exists."; a report chosen anew that is gone is refused as
    /// `AddReportDistribution` refuses it.
    bool UpdateReportDistributionChanges(int32_t ReportCycleID, int32_t RequestID,
                                         const RequestValues& Read, const RequestValues& Values);
    /// Inserts or updates one request; a blank user or group id is NULL.
    /// Refused as `AddReportDistribution` refuses a cycle or report that is
    /// not stored, holding both rows likewise (nothing written).
    bool UpdateReportDistribution(int32_t ReportCycleID, int32_t RequestID,
                                  const std::string& UserId, const std::string& GroupID,
                                  int32_t ReportID, int32_t ReportFormat);
    /// Replaces one stored value (delete and insert in one transaction).
    /// "Report cycle <id> no longer exists." without the cycle and "Report
    /// <id> does not exist." without the report (nothing written); both rows
    /// are held as `AddReportDistribution` holds them.
    bool UpdateReportParameters(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID,
                                const std::string& ParmName, const std::string& ParmValue);
    /// Removes a cycle with its requests and parameter rows in one
    /// transaction; its number never comes again. The cycle's row is held
    /// first, so that a request or parameter another program writes for the
    /// cycle meanwhile is either removed with it or refused.
    bool RemoveReportCycle(int32_t ReportCycleID);
    /// Removes a request with its parameter rows in one transaction; its
    /// number never comes again. The cycle's row is held first, as
    /// `RemoveReportCycle` holds it, so that a removal of the cycle at the
    /// same moment waits for this one, or this one for it.
    bool RemoveReportDistribution(int32_t ReportCycleID, int32_t RequestID);
    /// Removes the stored values of one request and report.
    bool RemoveReportDistParms(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID);

  private:
    enum Table : int {
        Report,
        ReportDistribution,
        ReportDistributionCycle,
        ReportDistributionParm,
        ReportDistributionType,
        TableCount
    };

    bool ReportCycleNameExists(const std::string& ReportCycleName);
    bool Refuse(const std::string& message);
    /// The checks of a cycle's write: a blank or quoted name, and with link
    /// type 2 the URLs its requests need. False with the text.
    bool CycleRefused(int32_t ReportCycleID, const std::string& ReportCycleName, int32_t LinkType,
                      const std::string& WebSiteTAVO, const std::string& WebSiteReports);
    /// Holds the cycle's row until the caller's transaction ends (`RowHeld`);
    /// False with "Report cycle <id> no longer exists." without it.
    bool CycleHeld(int32_t ReportCycleID);
    /// Runs `sql` without records; true when no error is reported after it.
    bool ExecuteTested(const std::string& sql);
    /// The definition's parameters that the web site offers, with values.
    bool ListParameters(int32_t ReportCycleID, int32_t RequestID, int32_t ReportID,
                        std::vector<Parameter>& parameters);

    std::array<std::string, TableCount> tables_;
};

}  // namespace tavo
