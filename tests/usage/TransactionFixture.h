/*
 * Sets up what the transaction tests share: a new table, a scripted host and a CTableTransaction
 * connected to both the database and its settings. Add and Accounts go through that object and so
 * change its last error and record count, whereas OnlyKey and Column query the connection directly
 * and leave it untouched.
 */
#pragma once

#include <memory>
#include <string>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "usage/CTableTransaction.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

/// An empty transactions table on a fresh database; now is 15 January 2026, 10:30.
class Transactions : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // table would be created on a connection that may not be there.
        if (IsSkipped()) return;
        conn->Execute(
            "CREATE TABLE TAVOTransaction (TransactionUID CHAR(32) NOT NULL, "
            "AccountCode CHAR(128) NOT NULL, TransactionType CHAR(1) NOT NULL, ShiftCode CHAR(1), "
            "RateCode CHAR(8) NOT NULL, ResourceAmount FLOAT DEFAULT 0 NOT NULL, "
            "Frequency1 INTEGER DEFAULT 0 NOT NULL, Frequency2 INTEGER DEFAULT 0 NOT NULL, "
            "FromDate TIMESTAMP, ToDate TIMESTAMP, DateTimeEntered TIMESTAMP, "
            "DateTimeModified TIMESTAMP, DateTimeStartProcessing TIMESTAMP, "
            "DateTimeStopProcessing TIMESTAMP, UserID CHAR(8) NOT NULL, Note VARCHAR(255), "
            "DateTimeSent TIMESTAMP, DateTimeDeleted TIMESTAMP, PRIMARY KEY (TransactionUID))");
        settings.SetConnectionString(db->ConnectionString());
        tx.SetAdoConnectionRef(conn);
        tx.SetConfigSettingsRef(&settings);
    }

    // The defaults are values the listing tests rely on: amount 2.5, frequencies 3 and 1, and
    // dates covering January 2026. The result is the text "True" or "False" from the class.
    std::string Add(const std::string& account, const std::string& type,
                    const std::string& note = "n", const std::string& from = "2026-01-01",
                    const std::string& to = "2026-01-31") {
        return tx.AddTransaction(account, type, "1", "CPU", "2.5", "3", "1", from, to,
                                 "2026-01-01", "2026-12-31", "ANNA", note);
    }

    /// Keys of the listed rows, by account code.
    std::string Accounts(const std::string& type, const std::string& where = "",
                         const std::string& from = "", const std::string& to = "",
                         const std::string& begin = "", const std::string& end = "") {
        std::shared_ptr<ado::Recordset> rs;
        // A refusal comes back as text, so a test can compare either outcome with one string. The
        // fixed descending order makes the list predictable.
        if (!tx.GetTransactions(rs, type, from, to, where, "AccountCode DESC", begin, end))
            return "refused: " + tx.LastErrorMessage();
        std::string out;
        // Every code is followed by a blank, the last one too, so two rows give "D A " and an
        // empty listing gives "".
        for (; !rs->Eof(); rs->MoveNext())
            out += vb::Trim(vb::CStr(rs->Fields("AccountCode").Value())) + " ";
        return out;
    }

    // Meant for a table with exactly one row: it takes the first row without an order or a count.
    std::string OnlyKey() {
        auto rs = conn->Execute("SELECT TransactionUID FROM TAVOTransaction");
        return vb::Trim(vb::CStr(rs->Fields(0L).Value()));
    }

    std::string Column(const std::string& key, const std::string& column) {
        auto rs = conn->Execute("SELECT " + column + " FROM TAVOTransaction WHERE TransactionUID='" +
                                key + "'");
        const vb::Variant& v = rs->Fields(0L).Value();
        // Nulls are told apart before any conversion, so a test can distinguish NULL from empty
        // text.
        if (v.IsNull()) return "NULL";
        // Dates are cut to their day, so 1 February 08:00 reads "2026-02-01".
        if (v.Type() == vb::VarType::Date) return vb::ToIsoDate(vb::CDate(v));
        return vb::Trim(vb::CStr(v));
    }

    // Members are built in order and destroyed in reverse, so the scripted host is in place before
    // `tx` exists and goes after it.
    host::ScopedScriptedHost host;
    // Lent to `tx` by address, so it has to be declared before it.
    CConfigSettings settings;
    CTableTransaction tx;
};

}  // namespace tavo
