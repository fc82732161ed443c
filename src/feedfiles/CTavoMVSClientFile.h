#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "feedfiles/CTavoMVSFile.h"

namespace tavo {

/// The two years of a mainframe client record's figures.
enum ETavoMVSClientYear : long {
    ETavoMVSClientYear_Current = 1,
    ETavoMVSClientYear_Prior = 2,
};

/// Bits that choose description lines for a combined description.
enum ETavoMVSClientJLines : long {
    ETavoMVSClientJLines_Unknown = 0,
    ETavoMVSClientJLines_Line1 = 1,
    ETavoMVSClientJLines_Line2 = 2,
    ETavoMVSClientJLines_Line3 = 4,
    ETavoMVSClientJLines_Line4 = 8,
    ETavoMVSClientJLines_Line5 = 16,
};

/// The mainframe client file: fixed-column "CLIENT" lines of 1,120 columns
/// (account code, rate table, five description lines, alternate account
/// code, eight action codes, and the budget and actual figures of periods 0
/// to 13 for the current and the prior year, 2 implied decimals each). Every
/// other line is passed over. Without a current record every text field is
/// "" and every figure 0.
///
///     CTavoMVSClientFile file;
///     if (!file.FileOpen(name)) fail(file.LastErrorMessage());
///     while (file.FileMoveNext()) use(file.Field_AccountCode(), ...);
class CTavoMVSClientFile : public CTavoMVSFile {
  public:
    CTavoMVSClientFile();

    std::string Field_AccountCode() const;
    std::string Field_AltAccountCode() const;
    /// Action code 1 to 8; "" for another index.
    std::string Field_ActionCode(long Idx) const;
    /// The actual figure of a period (0 to 13) and year; 0 for another.
    double Field_ClientActual(long ClientYear, long Period) const;
    /// The budget figure of a period (0 to 13) and year; 0 for another.
    double Field_ClientBudget(long ClientYear, long Period) const;
    /// Description line 1 to 5; "" for another index.
    std::string Field_Description(long Idx) const;
    /// Combined description 1 to 4: the non-blank description lines its
    /// selection holds, joined by CR LF, cut to 255 characters; "" for another
    /// index.
    std::string Field_JDescription(long JIdx) const;
    std::string Field_RateTable() const;
    /// The lines (ETavoMVSClientJLines bits) of combined description 1 to 4;
    /// another index is ignored. Combination 1 starts as line 1, 2 to 4 as
    /// lines 1 and 2.
    void SetJLines(long JIdx, long Lines);

  private:
    bool IsRecord(std::string_view Line) const override;
    double Figure(long ClientYear, long Period, std::size_t Offset) const;

    std::array<long, 4> jLines_;
};

}  // namespace tavo
