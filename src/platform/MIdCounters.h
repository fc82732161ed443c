#pragma once

namespace tavo::MIdCounters {

/// An option of the installation that holds the last id handed out, or
/// removed, of rows that are numbered by it, so that no id comes twice: not
/// to two writers, and not to a new row after the row that had it was
/// removed (a window that read the old row would otherwise reach the new
/// one). `CConfigSettings::TakeNextId` hands ids out and
/// `CConfigSettings::KeepIdTaken` records removed ones.
struct IdCounter {
    const char* name;         ///< the option's name
    const char* description;  ///< its description, written when the option is made
};

inline constexpr IdCounter ReportGroup{"LastReportGroupID",
                                       "Last report group id handed out or removed"};
inline constexpr IdCounter Report{"LastReportID", "Last report id handed out or removed"};
inline constexpr IdCounter RateGroup{"LastRateGroup", "Last rate group id handed out or removed"};
inline constexpr IdCounter Headline{"LastHeadlineUID", "Last headline id handed out or removed"};
inline constexpr IdCounter ReportCycle{"LastReportCycleID",
                                       "Last report cycle id handed out or removed"};
inline constexpr IdCounter Request{"LastRequestID",
                                   "Last report distribution request id handed out or removed"};
inline constexpr IdCounter Ident{"LastIdentNumber", "Last identifier number handed out or removed"};
inline constexpr IdCounter Category{"LastCategoryUID",
                                    "Last input source category id handed out or removed"};

/// Every counter above: options the system keeps for itself
/// (`CTableConfigOptions::IsSystemOption`).
inline constexpr IdCounter All[] = {ReportGroup, Report,  RateGroup, Headline,
                                    ReportCycle, Request, Ident,     Category};

}  // namespace tavo::MIdCounters
