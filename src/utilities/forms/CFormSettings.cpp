/*
 * Stores a window's placement as registry text under the current user and brings it back within
 * the screen. On restore, the values are read and parsed, DecideFormRestore chooses between
 * maximising, placing and centring from plain numbers alone, and the window is then changed to
 * match. The design placement must be kept before the first restore, because it is the fallback
 * after a version change. Measures are in twips throughout and become pixels only when applied.
 * The window is held by a guarded pointer, so once it is destroyed saving and restoring do
 * nothing.
 */
#include "utilities/forms/CFormSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "utilities/forms/MFormHelper.h"
#include "vb/Regional.h"
#include "win/Registry.h"

#ifndef TAVO_APP_VERSION
#error "TAVO_APP_VERSION must name the library's version"
#endif

namespace tavo {
namespace {

constexpr const char* KeyRoot = "SOFTWARE\\TAVO\\Admin\\FormSettings\\";

// Accepts the text only as a whole: "12px" fails because parsing stops before the end, and "inf"
// or "nan", which from_chars reads, fail the finite test.
bool ParseWhole(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

double CentredStart(double areaStart, double areaSize, double size) {
    return areaStart + (areaSize - size) / 2;
}

// The area's start is applied last, so it wins when the size exceeds the area. In an area from 0
// to 15000, a start of 14000 with size 6000 moves back to 9000; with size 16000 it becomes 0.
double ClampStart(double start, double size, double areaStart, double areaSize) {
    return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

/// `p` with its width and height grown to the window's `minimum` (the size
/// the window will take whatever it is given) and then made no larger than
/// the `screen`'s less the window's `frame` (a screen of unknown size, 0,
/// leaves them).
FormPlacement FitSize(FormPlacement p, const FormPlacement& screen, const FormPlacement& frame,
                      const FormPlacement& minimum) {
    p.width = std::max(p.width, minimum.width);
    p.height = std::max(p.height, minimum.height);
    // The screen limit comes after the minimum and so overrides it: a minimum of 9000 on a screen
    // of 8000 with a frame of 200 gives 7800.
    if (screen.width > 0) p.width = std::min(p.width, screen.width - frame.width);
    if (screen.height > 0) p.height = std::min(p.height, screen.height - frame.height);
    return p;
}

}  // namespace

FormRestoreDecision DecideFormRestore(const SavedFormPlacement& saved, const FormPlacement& design,
                                      const std::string& runningVersion,
                                      const FormPlacement& current, const FormPlacement& screen,
                                      const FormPlacement& frame, const FormPlacement& minimum) {
    FormPlacement p = saved.placement;
    bool maximized = saved.maximized;
    // Also covers a user with nothing saved: the version reads as "" and the sizes as 0, so a
    // design placement with a real size takes over.
    if (saved.lastAppVersion != runningVersion &&
        (p.height < design.height || p.width < design.width)) {
        p = design;
        maximized = false;
    }
    FormRestoreDecision d;
    if (maximized) {
        d.kind = FormRestoreDecision::Kind::Maximize;
        return d;
    }
    // Missing or unreadable numbers arrive as 0, so a lost size falls through to centring, as does
    // a negative position.
    if (p.height > 0 && p.left >= 0 && p.top >= 0 && p.width > 0) {
        d.kind = FormRestoreDecision::Kind::Place;
        d.placement = FitSize(p, screen, frame, minimum);
        // The position is that of the outer frame while the size excludes it, so the frame is
        // added before clamping.
        d.placement.left =
            ClampStart(p.left, d.placement.width + frame.width, screen.left, screen.width);
        d.placement.top =
            ClampStart(p.top, d.placement.height + frame.height, screen.top, screen.height);
        return d;
    }
    d.kind = FormRestoreDecision::Kind::Centre;
    // Starts from the window's present size, not the saved one, and fills in width and height
    // because Apply always resizes.
    d.placement = FitSize(current, screen, frame, minimum);
    d.placement.left = CentredStart(screen.left, screen.width, d.placement.width);
    d.placement.top = CentredStart(screen.top, screen.height, d.placement.height);
    return d;
}

std::string CFormSettings::AppVersion() {
    return TAVO_APP_VERSION;
}

double CFormSettings::ParseNumber(const std::string& text) {
    double value = 0;
    if (ParseWhole(text, value)) return value;
    const char decimal = vb::Regional().decimalSeparator;
    // Text that already holds a point is not converted, so "1.234,5" gives 0 rather than a guess
    // at its grouping.
    if (decimal == '.' || text.find('.') != std::string::npos) return 0;
    std::string local = text;
    // With a decimal comma, "1234,5" becomes "1234.5" and parses; "1,234,5" becomes "1.234.5" and
    // still yields 0.
    std::replace(local.begin(), local.end(), decimal, '.');
    return ParseWhole(local, value) ? value : 0;
}

// to_chars ignores the locale and writes the shortest text that reads back as the same double, so
// ParseNumber recovers the exact value under any regional setting.
std::string CFormSettings::FormatNumber(double value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, ptr);
}

std::string CFormSettings::Key() const {
    return KeyRoot + formName_;
}

// Numeric values come back as decimal text. A missing value, another type and a failure all give
// "", so callers cannot tell them from a stored empty text.
std::string CFormSettings::GetSettingValue(const std::string& valueName) const {
    try {
        win::RegData data;
        if (win::Registry::QueryValue(win::Hive::CurrentUser, Key(), valueName, data) != win::RegOk)
            return "";
        if (data.type == win::RegType::SZ || data.type == win::RegType::ExpandSZ) return data.text;
        if (data.type == win::RegType::DWord) return std::to_string(data.dword);
        return "";
    } catch (const std::exception&) {
        return "";
    }
}

bool CFormSettings::SettingValueExists(const std::string& valueName) const {
    return !GetSettingValue(valueName).empty();
}

bool CFormSettings::UpdateSettingValue(const std::string& valueName, const std::string& value) {
    try {
        return win::Registry::SetValue(win::Hive::CurrentUser, Key(),
                                       win::RegData::String(valueName, value)) == win::RegOk;
    } catch (const std::exception&) {
        return false;
    }
}

// Qt's x and y include the window frame but width and height do not; Apply's move and resize use
// the same convention, so a saved placement round-trips.
FormPlacement CFormSettings::Current() const {
    FormPlacement p;
    if (form_.isNull()) return p;
    p.left = MFormHelper::ToTwips(form_->x());
    p.top = MFormHelper::ToTwips(form_->y());
    p.width = MFormHelper::ToTwips(form_->width());
    p.height = MFormHelper::ToTwips(form_->height());
    return p;
}

FormPlacement CFormSettings::Screen() const {
    QScreen* screen = form_.isNull() ? nullptr : form_->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    FormPlacement p;
    // Without any screen the zeros tell FitSize to leave the size alone.
    if (screen == nullptr) return p;
    const QRect area = screen->availableGeometry();
    p.left = MFormHelper::ToTwips(area.x());
    p.top = MFormHelper::ToTwips(area.y());
    p.width = MFormHelper::ToTwips(area.width());
    p.height = MFormHelper::ToTwips(area.height());
    return p;
}

FormPlacement CFormSettings::Frame() const {
    FormPlacement p;
    if (form_.isNull()) return p;
    const QSize extra = form_->frameGeometry().size() - form_->geometry().size();
    p.width = MFormHelper::ToTwips(std::max(0, extra.width()));
    p.height = MFormHelper::ToTwips(std::max(0, extra.height()));
    return p;
}

FormPlacement CFormSettings::Minimum() const {
    FormPlacement p;
    if (form_.isNull()) return p;
    QSize least = form_->minimumSize();
    // minimumSize holds only an explicitly set minimum, so the layout's is merged in per
    // direction: 200 x 300 and 250 x 100 give 250 x 300.
    if (form_->layout() != nullptr) least = least.expandedTo(form_->layout()->totalMinimumSize());
    p.width = MFormHelper::ToTwips(least.width());
    p.height = MFormHelper::ToTwips(least.height());
    return p;
}

// Callers must have checked that the window still exists. The maximised and minimised states are
// cleared first so that the size and position apply to a normal window.
void CFormSettings::Apply(const FormPlacement& p) {
    form_->setWindowState(form_->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    form_->resize(MFormHelper::ToPixels(p.width), MFormHelper::ToPixels(p.height));
    form_->move(MFormHelper::ToPixels(p.left), MFormHelper::ToPixels(p.top));
}

void CFormSettings::FormPositionInitial_Restore() {
    if (form_.isNull()) return;
    FormPlacement p = design_;
    const FormPlacement screen = Screen();
    // Only the design size is reused; the position is worked out afresh from the screen the window
    // is on now.
    p.left = CentredStart(screen.left, screen.width, p.width);
    p.top = CentredStart(screen.top, screen.height, p.height);
    Apply(p);
}

void CFormSettings::FormPositionInitial_Save() {
    design_ = Current();
}

void CFormSettings::FormPositionSettings_Restore(bool allowMoreThanOneRestore) {
    // A call without a window returns before `restored_` is set, so it does not use up the single
    // restore.
    if (form_.isNull() || (restored_ && !allowMoreThanOneRestore)) return;
    SavedFormPlacement saved;
    saved.placement.height = ParseNumber(GetSettingValue("PosHeight"));
    saved.placement.left = ParseNumber(GetSettingValue("PosLeft"));
    saved.placement.top = ParseNumber(GetSettingValue("PosTop"));
    saved.placement.width = ParseNumber(GetSettingValue("PosWidth"));
    saved.maximized = GetSettingValue("PosMaximized") == "Y";
    saved.lastAppVersion = GetSettingValue("LastAppVersion");

    const FormRestoreDecision d =
        DecideFormRestore(saved, design_, AppVersion(), Current(), Screen(), Frame(), Minimum());
    switch (d.kind) {
        case FormRestoreDecision::Kind::Maximize:
            // Adds the flag to the present state so that other state bits survive.
            form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
            break;
        case FormRestoreDecision::Kind::Place:
        case FormRestoreDecision::Kind::Centre:
            Apply(d.placement);
            break;
    }
    restored_ = true;
}

void CFormSettings::FormPositionSettings_Save() {
    if (form_.isNull()) return;
    // The geometry is now that of the maximised window, so only the flag is written and the last
    // normal size and position stay stored.
    if (form_->isMaximized()) {
        UpdateSettingValue("PosMaximized", "Y");
        return;
    }
    const FormPlacement p = Current();
    UpdateSettingValue("PosMaximized", "N");
    UpdateSettingValue("PosHeight", FormatNumber(p.height));
    UpdateSettingValue("PosLeft", FormatNumber(p.left));
    UpdateSettingValue("PosTop", FormatNumber(p.top));
    UpdateSettingValue("PosWidth", FormatNumber(p.width));
    // Stored along with the sizes, so the next restore can tell whether they came from the running
    // version.
    UpdateSettingValue("LastAppVersion", AppVersion());
}

}  // namespace tavo
