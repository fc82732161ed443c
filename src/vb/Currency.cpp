#include "vb/Currency.h"

#include <cmath>

#include "vb/RuntimeError.h"

namespace tavo::vb {

Currency Currency::FromDouble(double v) {
    // nearbyint rounds halves to even in the default rounding mode.
    double scaled = std::nearbyint(v * static_cast<double>(Scale));
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 ||
        scaled < -9223372036854775808.0)
        throw RuntimeError(ErrOverflow, "Overflow");
    return Currency{static_cast<int64_t>(scaled)};
}

}  // namespace tavo::vb
