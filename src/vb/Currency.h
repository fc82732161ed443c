#pragma once

#include <cstdint>

namespace tavo::vb {

/// The Currency type: a 64-bit integer scaled by 10,000 (four decimals).
struct Currency {
    int64_t scaled = 0;  // value * 10000

    static constexpr int64_t Scale = 10000;
    /// Rounds a double to four decimals, halves to even; raises overflow (6).
    static Currency FromDouble(double v);
    double ToDouble() const { return static_cast<double>(scaled) / Scale; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

}  // namespace tavo::vb
