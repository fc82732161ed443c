#include "usage/CTableCalendar.h"

#include <algorithm>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"
#include "vb/OleDate.h"

namespace tavo {

CTableCalendar::CTableCalendar() : table_(CTableManager().GetTableName(EAdminTable_Calendar)) {}

void CTableCalendar::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    if (!settings_) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    if (!prefix.empty() && table_.compare(0, prefix.size(), prefix) != 0) table_ = prefix + table_;
}

std::shared_ptr<IDBInfo> CTableCalendar::Dialect() {
    if (settings_) return settings_->DBInfo();
    std::shared_ptr<IDBInfo> dialect;
    MAdoHelper::GetDBInfoFromADOConnection(conn_, dialect, /*ShowWarning=*/true);
    return dialect;
}

bool CTableCalendar::UpdateCloseDateFromDayOfMonth(long DayOfMonth) {
    return UpdateRecentCloseDates(std::clamp(DayOfMonth, 1L, 30L));
}

bool CTableCalendar::UpdateCloseDateToNoDate() {
    return UpdateRecentCloseDates(0);
}

bool CTableCalendar::UpdateRecentCloseDates(long DayOfMonth) {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    lastErrorMessage_.clear();
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const vb::Date today = host::Today();
        const vb::Date since =
            vb::DateSerial(vb::Year(today), vb::Month(today) - 1, vb::Day(today));
        auto rs = conn_->Execute("SELECT Year,Period,PeriodEndDate,CloseDate FROM " + table_ +
                                 " WHERE PeriodEndDate > " + dialect->FormatDateUS(since) +
                                 " ORDER BY PeriodEndDate");
        if (!rs || rs->State() != ado::adStateOpen) {
            lastErrorMessage_ = "Unable to locate period to update Close Date.";
            return true;
        }
        struct Period {
            long year, period;
            vb::Date end;
        };
        std::vector<Period> periods;
        for (; !rs->Eof(); rs->MoveNext())
            periods.push_back({vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("Year"))),
                               vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("Period"))),
                               vb::CDate(MAdoHelper::GetFieldValue(rs->Fields("PeriodEndDate")))});
        rs->Close();
        for (const Period& p : periods) {
            const std::string closeDate =
                DayOfMonth == 0
                    ? std::string("NULL")
                    : dialect->FormatDateUS(vb::DateSerial(vb::Year(p.end), vb::Month(p.end) + 1,
                                                           static_cast<int>(DayOfMonth)));
            conn_->Execute("UPDATE " + table_ + " SET CloseDate=" + closeDate + " WHERE Year=" +
                               std::to_string(p.year) + " AND Period=" + std::to_string(p.period),
                           nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        }
        return true;
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        return false;
    }
}

bool CTableCalendar::AddYear(long NewYear) {
    lastErrorMessage_.clear();
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    if (!settings_) {
        lastErrorMessage_ = "The Config Settings reference has not been set.";
        return false;
    }
    if (NewYear < 1980 || NewYear > 2099) {
        lastErrorMessage_ =
            "The year '" + std::to_string(NewYear) + "' is not within the range 1980 - 2099.";
        return false;
    }
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const int periods = settings_->Use13Periods() ? 13 : 12;
        const int year = static_cast<int>(NewYear);
        for (int i = 1; i <= periods; ++i) {
            const vb::Date begin = vb::DateSerial(year, i, 1);
            const vb::Date end = vb::DateSerial(year, i + 1, 0);
            conn_->Execute("INSERT INTO " + table_ + " (" + dialect->FormatReservedWord("Year") +
                               ", Period, PeriodBeginDate, PeriodEndDate) VALUES (" +
                               std::to_string(year) + ", " + std::to_string(i) + ", " +
                               dialect->FormatDateUS(begin) + ", " + dialect->FormatDateUS(end) +
                               ")",
                           nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        }
        return true;
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        return false;
    }
}

}  // namespace tavo
