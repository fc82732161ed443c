#pragma once

#include <memory>

#include "tools/forms/FDBInitialize.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the Database Initialization window: `AdoConnectionRef`,
/// `ConfigSettingsRef`, the report-version chooser, calendar and report server
/// of the run,
/// then `ShowForm`.
class CFDBInitialize : public CFormWrapper<FDBInitialize> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    void WebReportsVersion(std::shared_ptr<IWebReportsVersion> chooser) {
        if (FDBInitialize* window = Window()) window->WebReportsVersion(std::move(chooser));
    }
    void CalendarRef(std::shared_ptr<ICalendarYears> calendar) {
        if (FDBInitialize* window = Window()) window->CalendarRef(std::move(calendar));
    }
    void ReportServer(std::shared_ptr<IReportServer> server) {
        if (FDBInitialize* window = Window()) window->ReportServer(std::move(server));
    }
};

}  // namespace tavo
