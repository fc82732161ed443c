#pragma once

#include "vb/Regional.h"
#include "vb/RuntimeError.h"

namespace tavo::vb::test {

/// Installs regional settings for the life of the object and restores the
/// previous ones afterwards.
class RegionalScope {
  public:
    explicit RegionalScope(const RegionalSettings& settings) : saved_(Regional()) {
        SetRegional(settings);
    }
    ~RegionalScope() { SetRegional(saved_); }
    RegionalScope(const RegionalScope&) = delete;
    RegionalScope& operator=(const RegionalScope&) = delete;

    /// The German forms: "," decimal, "." groups, "dd.MM.yyyy", 24-hour time.
    static RegionalSettings German() {
        RegionalSettings s;
        s.decimalSeparator = ',';
        s.groupSeparator = '.';
        s.shortDateFormat = "dd.MM.yyyy";
        s.timeFormat = "HH:mm:ss";
        return s;
    }

  private:
    RegionalSettings saved_;
};

/// Runs `f` and returns the run-time error number it raised, 0 when none.
template <class F>
long ErrorNumberOf(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace tavo::vb::test
