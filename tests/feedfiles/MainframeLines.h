#pragma once

#include <array>
#include <string>

#include "FeedLines.h"

/// Lines of the mainframe feed files, built field by field at their columns
/// (independent of the readers).
namespace tavo::test {

/// A figure of 12 columns with 2 implied decimals: "000000012345" is 123.45.
inline std::string Figure12(long long cents) {
    std::string digits = std::to_string(cents < 0 ? -cents : cents);
    digits.insert(0, 11 - std::min<std::size_t>(11, digits.size()), '0');
    return cents < 0 ? digits + "-" : "0" + digits;
}

/// A client line of 1,120 columns.
struct MainframeClient {
    std::string AccountCode = "ACCT01";
    std::string RateTable = "STANDARD";
    std::array<std::string, 5> Descriptions{"Account one", "Line two", "", "", ""};
    std::string AltAccountCode = "ALT01";
    std::string ActionCodes = "ABCDEFGH";
    /// Cents per period: budget current, budget prior, actual current, actual prior.
    std::array<std::array<long long, 4>, 14> Figures{};

    std::string Line() const {
        FeedLine l(1120);
        l.Put(1, "CLIENT").Put(9, Left(AccountCode, 32)).Put(41, Left(RateTable, 8));
        for (std::size_t n = 0; n < 5; ++n) l.Put(49 + 72 * n, Left(Descriptions[n], 72));
        l.Put(409, Left(AltAccountCode, 32)).Put(441, Left(ActionCodes, 8));
        for (std::size_t p = 0; p < 14; ++p)
            for (std::size_t k = 0; k < 4; ++k)
                l.Put(449 + 48 * p + 12 * k, Figure12(Figures[p][k]));
        return l.Text();
    }
};

/// A rate line of 140 columns.
struct MainframeRate {
    std::string RateTable = "STANDARD";
    std::string RateCode = "CPU";
    std::string RateIndex = "   1";
    std::string RateValue = "0000000150000000";        // 1.5
    std::string Flags = "F 1 2     ";                  // flags 1 to 10
    std::string ResourceValue = "0000000000250000";    // 2.5
    std::string DiscountDollars = "0000000000001234";  // 12.34
    std::string Discount = "00000500";                 // 0.05
    std::string DiscountIndex = "00003";
    std::string SourceSystem = "M";
    std::string Description = "Processor seconds";

    std::string Line() const {
        FeedLine l(140);
        l.Put(1, "RATE").Put(9, Left(RateTable, 8)).Put(17, Left(RateCode, 8));
        l.Put(25, Right(RateIndex, 4)).Put(29, RateValue).Put(45, Left(Flags, 10));
        l.Put(55, ResourceValue).Put(71, DiscountDollars).Put(87, Discount);
        l.Put(95, DiscountIndex).Put(100, SourceSystem).Put(101, Left(Description, 40));
        return l.Text();
    }
    /// A subtotal line of the codes above it: flag 6 "T", the group in the description.
    static std::string Subtotal(const std::string& title, const std::string& mark = "T") {
        MainframeRate r;
        r.RateCode = "ZSUB";
        r.RateIndex = "99";
        r.Flags = "     " + mark + "    ";
        r.Description = title;
        return r.Line();
    }
};

/// A summary line of 145 columns.
struct MainframeSummary {
    std::string Lengths = "04081216";
    std::string AccountCode = "ACCT.01.02.03";
    std::string RateTable = "STANDARD";
    std::string SourceSystem = "M";
    std::string RateCode = "CPU";
    std::string Start = "20050301";
    std::string End = "20050331";
    std::string BillFlags = "ABCD EFGH";
    std::string RateValue = "000000000015000000";      // 1.5
    std::string ResourceUnits = "00000000000250000-";  // -2.5
    std::string MoneyValue = "000000000000012345";     // 123.45
    std::string BreakId = "3";

    std::string Line() const {
        FeedLine l(145);
        l.Put(1, "SUMMARY").Put(9, Lengths).Put(17, Left(AccountCode, 32));
        l.Put(49, Left(RateTable, 8)).Put(57, SourceSystem).Put(58, Left(RateCode, 8));
        l.Put(66, Start).Put(74, End).Put(82, Left(BillFlags, 9));
        l.Put(91, RateValue).Put(109, ResourceUnits).Put(127, MoneyValue).Put(145, BreakId);
        return l.Text();
    }
};

}  // namespace tavo::test
