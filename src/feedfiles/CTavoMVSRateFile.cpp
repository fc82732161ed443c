/*
 * Cuts the rate line into fields at fixed 1-based byte columns; the base class moves from line to
 * line, asks `IsRecord` where to stop, and the getters read whatever line is current then.
 */
#include "feedfiles/CTavoMVSRateFile.h"

namespace tavo {

bool CTavoMVSRateFile::IsRecord(std::string_view Line) const {
    return Line.substr(0, 4) == "RATE";
}

std::string CTavoMVSRateFile::Field_RateTable() const {
    return Text(9, 8);
}

std::string CTavoMVSRateFile::Field_RateCode() const {
    return Text(17, 8);
}

std::string CTavoMVSRateFile::Field_RateIndex() const {
    return Text(25, 4);
}

double CTavoMVSRateFile::Field_RateValue() const {
    return Implied(29, 16, 8);
}

// Flag 1 sits in column 45 and flag 10 in column 54, directly before the resource value in column
// 55.
std::string CTavoMVSRateFile::Field_RateValueX(long Idx) const {
    if (Idx < 1 || Idx > 10) return {};
    return Text(static_cast<std::size_t>(44 + Idx), 1);
}

double CTavoMVSRateFile::Field_ResourceValue() const {
    return Implied(55, 16, 5);
}

double CTavoMVSRateFile::Field_DiscountDollars() const {
    return Implied(71, 16, 2);
}

double CTavoMVSRateFile::Field_Discount() const {
    return Implied(87, 8, 4);
}

int32_t CTavoMVSRateFile::Field_DiscountIndex() const {
    return Whole(95, 5);
}

std::string CTavoMVSRateFile::Field_SourceSystem() const {
    return Text(100, 1);
}

std::string CTavoMVSRateFile::Field_Description() const {
    return Text(101, 40);
}

}  // namespace tavo
