/*
 * Writes the charge and credit transactions of a period or date range to a comma-separated file
 * and stamps the rows it wrote as sent. The keyword and period entry points look up what they lack
 * in the calendar and hand over to the export by type as type "A". That one checks its arguments
 * while it builds a single WHERE condition, reads the rows into memory and then writes. Its last
 * steps depend on their order: temporary file, stamps inside an open transaction, file put in
 * place, commit. A failure leaves its text in lastErrorMessage_ and comes back as an empty
 * Variant.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "usage/CTableCalendar.h"
#include "usage/CTableTransaction.h"
#include "utilities/CTextFileWriterScrRun.h"
#include "utilities/MMath.h"
#include "utilities/MReplaceFile.h"
#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Upper limit of keys named in one UPDATE, which bounds the length of its IN list: 450 exported
// rows take three statements, with 200, 200 and 50 keys.
constexpr std::size_t kKeysPerStatement = 200;

// Text made of blanks alone counts as not entered, so the argument checks treat it like an empty
// one.
bool Blank(const std::string& s) {
    return vb::Trim(s).empty();
}

/// A whole number of a text; the run time's conversion error otherwise.
int16_t ToInteger(const std::string& text) {
    std::string invariant;
    if (!vb::ParseNumericText(text, invariant)) throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch");
    const double d = std::stod(invariant);
    // The range is tested on the double, before the cast, because casting a value that int16_t
    // cannot hold is undefined.
    if (d < -32768.0 || d > 32767.0) throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    // The cast cuts off the fraction, so moving the value by a half first rounds it to the nearest
    // whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int16_t>(d < 0 ? d - 0.5 : d + 0.5);
}

// Year, month and day without separators, the date form of the record lines: 5 March 2024 becomes
// 20240305.
std::string Digits8(vb::Date d) {
    return vb::Format(vb::Variant(d), "yyyymmdd");
}

/// A field between double quotes, a quote inside doubled.
std::string QuotedField(const std::string& text) {
    // The text 5" pipe comes out as "5"" pipe", so neither a quote nor a comma inside it ends the
    // field early.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

/// A field left bare unless it holds a comma or a double quote.
std::string Field(const std::string& text) {
    return text.find_first_of(",\"") == std::string::npos ? text : QuotedField(text);
}

// NULL and blank columns both give an empty field; other values are converted to text and lose
// their outer blanks.
std::string Text(ado::Recordset& rs, const char* column) {
    const vb::Variant& v = rs.Fields(column).Value();
    return v.IsNull() ? std::string() : vb::Trim(vb::CStr(v));
}

/// A date column as eight digits; "" when NULL.
std::string DateDigits(ado::Recordset& rs, const char* column) {
    const vb::Variant& v = rs.Fields(column).Value();
    return v.IsNull() ? std::string() : Digits8(vb::CDate(v));
}

}  // namespace

// A row must lie wholly inside the range: with 1 to 31 January, one running from 20 January to 5
// February is left out. Both arguments are pasted in as they are, so they must already be date
// literals of the dialect.
std::string CTableTransaction::DatedTransactionClause(const std::string& from,
                                                      const std::string& to) {
    return "((TransactionType = 'M' Or TransactionType = 'C') AND FromDate >= " + from +
           " AND ToDate <= " + to + ")";
}

std::string CTableTransaction::RecurringPeriodClause(int period, const std::string& from,
                                                     const std::string& to) {
    // Frequency1 is the interval in periods and Frequency2 the turn within it. Period 8 selects
    // interval 1 with any turn, 2 with turn 2, 3 with turn 2, 4 with turn 4, 6 with turn 2 and 12
    // with turn 8.
    std::string due = "(Frequency1 = 1";
    // In a thirteenth period only the transactions due every period are due.
    if (period >= 1 && period <= 12)
        for (int interval : {2, 3, 4, 6, 12})
            due += " OR (Frequency1 = " + std::to_string(interval) +
                   " AND Frequency2 = " + std::to_string((period - 1) % interval + 1) + ")";
    due += ")";
    // The test runs the opposite way to the one for dated rows: here the row's active range must
    // enclose from..to, so a transaction that starts or stops inside the range is not selected.
    return "(TransactionType = 'R' AND " + due + " AND (DateTimeStartProcessing <= " + from +
           " AND DateTimeStopProcessing >= " + to + "))";
}

vb::Variant CTableTransaction::ExportTransactionsByKeyword(const std::string& FileName,
                                                           const std::string& Keyword) {
    if (!CheckReferences()) return {};
    // Only the first letter decides. An empty keyword becomes a blank, which the next check
    // refuses, and the cast to unsigned char is needed because toupper is undefined for negative
    // values.
    const char first = Keyword.empty() ? ' ' : static_cast<char>(std::toupper(
                                                     static_cast<unsigned char>(Keyword[0])));
    if (first != 'C' && first != 'P') {
        lastErrorMessage_ = "Unknown Keyword, you entered " + Keyword;
        return {};
    }
    CTableCalendar calendar;
    calendar.SetAdoConnectionRef(conn_);
    calendar.SetConfigSettingsRef(settings_);
    int16_t period = 0, year = 0;
    vb::Date from, to;
    const bool found = first == 'C' ? calendar.GetCurrentPeriod(period, year, from, to)
                                    : calendar.GetPreviousPeriod(period, year, from, to);
    if (!found) {
        lastErrorMessage_ = calendar.LastErrorMessage();
        return {};
    }
    // The dates travel as text because the export by type takes text; it parses them again and
    // prints them in the file's header lines.
    return ExportTransactionsByType(FileName, "A", std::to_string(period), std::to_string(year),
                                    vb::CStr(vb::Variant(from)), vb::CStr(vb::Variant(to)));
}

vb::Variant CTableTransaction::ExportTransactionsByPeriod(const std::string& FileName,
                                                          const std::string& Period,
                                                          const std::string& Year) {
    if (!CheckReferences()) return {};
    std::string from, to;
    // ToInteger throws on a period or year that is no number or is out of range. Guarded turns
    // that into an error text and false, so the export is not started.
    const bool found = Guarded(false, [&] {
        CTableCalendar calendar;
        calendar.SetAdoConnectionRef(conn_);
        calendar.SetConfigSettingsRef(settings_);
        if (calendar.GetDatesForPeriod(ToInteger(Period), ToInteger(Year), from, to)) return true;
        lastErrorMessage_ = calendar.LastErrorMessage();
        return false;
    });
    if (!found) return {};
    return ExportTransactionsByType(FileName, "A", Period, Year, from, to);
}

vb::Variant CTableTransaction::ExportTransactionsByType(const std::string& FileName,
                                                        const std::string& TransactionType,
                                                        const std::string& Period,
                                                        const std::string& Year,
                                                        const std::string& FromDate,
                                                        const std::string& ToDate) {
    if (!CheckReferences()) return {};
    const std::string& type = TransactionType;
    if (type != "M" && type != "R" && type != "C" && type != "A") {
        lastErrorMessage_ =
            "Transaction type must be (M)iscellaneous, (R)ecurring, (C)redit or (A)ll.";
        return {};
    }
    // Both live outside the guarded work so that the clean-up after it can still find the
    // temporary file when the work ends by an exception.
    std::string temp;
    bool tempWritten = false;
    const bool done = Guarded(false, [&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // Taken once, so the rows of all batches carry the same DateTimeSent.
        const std::string stamp = dialect->FormatDateTimeUS(host::Now());
        auto refuse = [this](const char* text) {
            lastErrorMessage_ = text;
            return false;
        };
        // Type "A" sets both flags and so needs dates as well as a period and year; "M" and "C"
        // set only the first, "R" only the second.
        const bool dated = type != "R";
        const bool recurring = type == "R" || type == "A";
        // This parenthesis encloses both selections. AND binds tighter than OR, so without it the
        // test for deleted rows would apply to the recurring half alone.
        std::string fromLiteral, toLiteral, condition = "(";
        if (dated) {
            vb::Date d;
            if (!vb::ParseDateText(vb::Trim(FromDate), d))
                return refuse("From Date must be in a valid date format.");
            fromLiteral = dialect->FormatDateUS(d);
            if (!vb::ParseDateText(vb::Trim(ToDate), d))
                return refuse("To Date must be in a valid date format.");
            toLiteral = dialect->FormatDateUS(d);
            condition += DatedTransactionClause(fromLiteral, toLiteral);
        } else if (!Blank(FromDate) || !Blank(ToDate)) {
            return refuse(
                "You must NOT enter a From Date or To Date for Recurring Transactions, enter a "
                "Period and Year only.");
        }
        std::string periodBegin, periodEnd;
        if (recurring) {
            if (Blank(Period))
                return refuse("You must enter a Period if you are selecting Recurring Transactions.");
            if (Blank(Year))
                return refuse("You must enter a Year if you are selecting Recurring Transactions.");
            // Text that is not a number throws here and ends the work through Guarded, still
            // before any file is written.
            const int16_t period = ToInteger(Period);
            CTableCalendar calendar;
            calendar.SetAdoConnectionRef(conn_);
            calendar.SetConfigSettingsRef(settings_);
            std::string beginText, endText;
            if (!calendar.GetDatesForPeriod(period, ToInteger(Year), beginText, endText)) {
                lastErrorMessage_ = calendar.LastErrorMessage();
                return false;
            }
            const vb::Date begin = vb::CDate(vb::Variant(beginText));
            const vb::Date end = vb::CDate(vb::Variant(endText));
            // Recurring rows print these period dates in the file. For type "A" they are
            // independent of the From and To dates, which only select.
            periodBegin = Digits8(begin);
            periodEnd = Digits8(end);
            if (!dated) {
                // A recurring export alone tests the active range on the period's dates.
                fromLiteral = dialect->FormatDateUS(begin);
                toLiteral = dialect->FormatDateUS(end);
            } else {
                condition += " OR ";
            }
            condition += RecurringPeriodClause(period, fromLiteral, toLiteral);
        } else if (!Blank(Period) || !Blank(Year)) {
            return refuse(
                "You must NOT enter a Period or Year for Miscellaneous Transactions, enter a From "
                "Date and To Date.");
        }
        condition += ") AND DateTimeDeleted IS NULL";

        // Every argument is good: read the rows, then write the file aside.
        // What its replacement would refuse is refused before a row is read.
        if (std::string refused = MReplaceFile::Refusal(FileName); !refused.empty()) {
            lastErrorMessage_ = std::move(refused);
            return false;
        }
        const vb::Date now = host::Now();
        // The dates are repeated as the caller typed them, not reformatted, so both are blank for
        // type "R". These lines are written even when no row is selected; the result is then 0.
        std::vector<std::string> lines = {
            "# Automated Export of Miscellaneous/Recurring/Credit transactions",
            "# Export Date/Time: " + vb::Format(vb::Variant(now), "dddd, mmmm dd, yyyy") +
                " at " + vb::Format(vb::Variant(now), "Long Time"),
            "# Transaction Type: " + type, "# From Date: " + FromDate, "# To Date: " + ToDate,
            "#"};
        std::vector<std::string> keys;
        auto rs = conn_->Execute("SELECT * FROM " + table_ + " WHERE " + condition +
                                     " ORDER BY TransactionType, AccountCode, TransactionUID",
                                 nullptr,
                                 ado::adCmdText);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const std::string rowType = Text(*rs, "TransactionType");
            // Dated rows print their own dates, recurring ones those of the period. For "M" and
            // "C" exports the period texts are empty, but the condition then selects no recurring
            // row.
            const bool own = rowType == "M" || rowType == "C";
            // The two fields after the dates stay empty. DateTimeSent holds the value from before
            // this export, since the row is read before it is stamped.
            std::string line =
                "TRANS" + rowType + "00," +
                (own ? DateDigits(*rs, "FromDate") : periodBegin) + "," +
                (own ? DateDigits(*rs, "ToDate") : periodEnd) + ",,," +
                Field(Text(*rs, "ShiftCode")) + ",6,Account_Code," +
                QuotedField(Text(*rs, "AccountCode")) + ",Description," +
                QuotedField(Text(*rs, "Note")) + ",DateTimeSent," +
                Field(Text(*rs, "DateTimeSent")) + ",DateTimeModified," +
                Field(Text(*rs, "DateTimeModified")) + ",DateTimeEntered," +
                Field(Text(*rs, "DateTimeEntered")) + ",UserID," + Field(Text(*rs, "UserID")) +
                ",1," + QuotedField(Text(*rs, "RateCode")) + "," +
                MMath::NumberToInvariantText(vb::CDbl(rs->Fields("ResourceAmount").Value()));
            // A record must stay on one line, so line breaks inside a note or code are replaced:
            // CR LF becomes a semicolon and a blank.
            for (char& c : line) {
                if (c == '\n') c = ' ';
                if (c == '\r') c = ';';
            }
            lines.push_back(std::move(line));
            // Remembering the keys ties the stamps to the rows written; a row added after the read
            // is neither in the file nor stamped.
            keys.push_back(Text(*rs, "TransactionUID"));
        }

        if (!MReplaceFile::MakeTemporary(FileName, 0, temp, lastErrorMessage_)) return false;
        tempWritten = true;
        CTextFileWriterScrRun writer;
        if (!writer.FileOpen(temp)) {
            lastErrorMessage_ = writer.LastErrorMessage();
            return false;
        }
        for (const std::string& line : lines)
            if (!writer.WriteLine(line)) {
                lastErrorMessage_ = writer.LastErrorMessage();
                return false;
            }
        writer.FileClose();

        // The exported rows are stamped by their keys; the file takes its
        // place before the stamps are committed.
        ado::Transaction transaction(*conn_);
        int32_t stamped = 0;
        for (std::size_t i = 0; i < keys.size(); i += kKeysPerStatement) {
            std::string in;
            for (std::size_t k = i; k < keys.size() && k < i + kKeysPerStatement; ++k)
                in += (in.empty() ? "'" : ", '") + MAdoHelper::QuoteSqlString(keys[k]) + "'";
            // A count left negative means the number of rows is unknown and adds nothing to the
            // total.
            long affected = -1;
            conn_->Execute("UPDATE " + table_ + " SET DateTimeSent = " + stamp +
                               " WHERE TransactionUID IN (" + in + ")",
                           &affected, ado::adCmdText | ado::adExecuteNoRecords);
            if (MAdoHelper::HasAdoErrors(dialect.get(), conn_->Errors())) {
                lastErrorMessage_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
                return false;
            }
            stamped += affected < 0 ? 0 : static_cast<int32_t>(affected);
        }
        std::string error;
        tempWritten = false;  // the commit removes it when it fails
        if (!MReplaceFile::Commit(temp, FileName, error)) {
            // A text that begins with "File '" already names the file and is passed on unchanged;
            // others get the file name put in front.
            lastErrorMessage_ =
                error.starts_with("File '")
                    ? error
                    : "The export file '" + FileName + "' could not be written: " + error;
            return false;
        }
        transaction.commit();
        // Both counts are set only after the commit. The first is the number of rows the updates
        // report, the second the number of record lines, which is the result.
        recordsProcessed_ = stamped;
        exported_ = static_cast<int32_t>(keys.size());
        return true;
    });
    // Reached after success, refusal and exception alike; the flag is set only while the temporary
    // file is still this method's to remove.
    if (tempWritten) std::remove(temp.c_str());
    if (!done) return {};
    return vb::Variant(static_cast<int32_t>(exported_));
}

}  // namespace tavo
