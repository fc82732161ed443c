#pragma once

#include "vb/OleDate.h"

namespace tavo {

/// The first and the last year that an accounting calendar year or a client
/// budget year may be.
inline constexpr long FirstAccountingYear = 1980;
inline constexpr long LastAccountingYear = 2099;

/// The date that stands for "far ahead": the last day of the last accounting year.
inline vb::Date FarAheadDate() {
    return vb::MakeDate(static_cast<int>(LastAccountingYear), 12, 31);
}

}  // namespace tavo
