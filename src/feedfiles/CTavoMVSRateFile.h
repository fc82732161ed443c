#pragma once

#include <cstdint>
#include <string>

#include "feedfiles/CTavoMVSFile.h"

namespace tavo {

/// The mainframe rate file: fixed-column "RATE" lines (rate table and code,
/// index, rate value with 8 implied decimals, ten one-column flags, resource
/// value with 5, discount amount with 2, discount with 4, discount index,
/// source system and description). Flag 6 holding "T" or "S" marks a
/// subtotal line, which names a rate group by its description. Every other
/// line is passed over. Without a current record every text field is "" and
/// every number 0.
class CTavoMVSRateFile : public CTavoMVSFile {
  public:
    std::string Field_Description() const;
    double Field_Discount() const;
    double Field_DiscountDollars() const;
    int32_t Field_DiscountIndex() const;
    std::string Field_RateCode() const;
    /// The rate index as written (the loader converts it).
    std::string Field_RateIndex() const;
    std::string Field_RateTable() const;
    double Field_RateValue() const;
    /// Rate flag 1 to 10; "" for another index.
    std::string Field_RateValueX(long Idx) const;
    double Field_ResourceValue() const;
    std::string Field_SourceSystem() const;

  private:
    bool IsRecord(std::string_view Line) const override;
};

}  // namespace tavo
