#include "reports/MReportFormatter.h"

#include "reports/CReportFormatterLocal.h"
#include "reports/CReportFormatterProgram.h"
#include "win/Components.h"

namespace tavo::MReportFormatter {

std::function<std::unique_ptr<IReportFormatter>()> Creator() {
    win::Component component;
    std::string notRegistered;
    if (!win::Components::Find(ProgID, component, notRegistered) ||
        component.kind != win::ComponentKind::Program) {
        return [] { return std::unique_ptr<IReportFormatter>(new CReportFormatterLocal); };
    }
    return [component] {
        return std::unique_ptr<IReportFormatter>(new CReportFormatterProgram(component));
    };
}

std::unique_ptr<IReportFormatter> Create() {
    return Creator()();
}

}  // namespace tavo::MReportFormatter
