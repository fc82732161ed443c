/*
 * Cuts the fields of "CLIENT" lines out of fixed columns. The base class reads the file and asks
 * IsRecord which lines to stop at; the accessors then compute their columns from the current line
 * at the time of the call. The only state kept here is the four description selections, which stay
 * in force across records and files.
 */
#include "feedfiles/CTavoMVSClientFile.h"

#include "vb/Strings.h"

namespace tavo {

CTavoMVSClientFile::CTavoMVSClientFile()
    : jLines_{ETavoMVSClientJLines_Line1, ETavoMVSClientJLines_Line1 | ETavoMVSClientJLines_Line2,
              ETavoMVSClientJLines_Line1 | ETavoMVSClientJLines_Line2,
              ETavoMVSClientJLines_Line1 | ETavoMVSClientJLines_Line2} {}

bool CTavoMVSClientFile::IsRecord(std::string_view Line) const {
    return Line.substr(0, 6) == "CLIENT";
}

std::string CTavoMVSClientFile::Field_AccountCode() const {
    return Text(9, 32);
}

std::string CTavoMVSClientFile::Field_RateTable() const {
    return Text(41, 8);
}

std::string CTavoMVSClientFile::Field_Description(long Idx) const {
    if (Idx < 1 || Idx > 5) return {};
    return Text(static_cast<std::size_t>(72 * Idx - 23), 72);
}

std::string CTavoMVSClientFile::Field_AltAccountCode() const {
    return Text(409, 32);
}

std::string CTavoMVSClientFile::Field_ActionCode(long Idx) const {
    if (Idx < 1 || Idx > 8) return {};
    return Text(static_cast<std::size_t>(440 + Idx), 1);
}

double CTavoMVSClientFile::Figure(long ClientYear, long Period, std::size_t Offset) const {
    if (Period < 0 || Period > 13) return 0;
    if (ClientYear != ETavoMVSClientYear_Current && ClientYear != ETavoMVSClientYear_Prior)
        return 0;
    // A period takes 48 columns: current budget, prior budget, current actual, prior actual, 12
    // columns each. The prior actual of period 2 starts at 449 + 96 + 24 + 12 = 581; that of
    // period 13 starts at 1109 and ends at column 1120.
    const std::size_t column = 449 + 48 * static_cast<std::size_t>(Period) + Offset +
                               (ClientYear == ETavoMVSClientYear_Prior ? 12 : 0);
    return Implied(column, 12, 2);
}

double CTavoMVSClientFile::Field_ClientBudget(long ClientYear, long Period) const {
    return Figure(ClientYear, Period, 0);
}

double CTavoMVSClientFile::Field_ClientActual(long ClientYear, long Period) const {
    return Figure(ClientYear, Period, 24);
}

void CTavoMVSClientFile::SetJLines(long JIdx, long Lines) {
    if (JIdx < 1 || JIdx > 4) return;
    jLines_[static_cast<std::size_t>(JIdx - 1)] = Lines;
}

std::string CTavoMVSClientFile::Field_JDescription(long JIdx) const {
    if (JIdx < 1 || JIdx > 4) return {};
    const long lines = jLines_[static_cast<std::size_t>(JIdx - 1)];
    std::string out;
    for (long n = 1; n <= 5; ++n) {
        if ((lines & (1L << (n - 1))) == 0) continue;
        const std::string line = Field_Description(n);
        if (line.empty()) continue;
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    // Three full lines need 220 characters with their separators and fit; four need 294 and are
    // cut.
    return vb::Left(out, 255);
}

}  // namespace tavo
