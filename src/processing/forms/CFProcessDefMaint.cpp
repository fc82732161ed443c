/*
 * Passes the definition's folder and name through to the wrapped editor window, answering with
 * empty strings or False when there is none.
 */
#include "processing/forms/CFProcessDefMaint.h"

#include "host/Host.h"

namespace tavo {

std::string CFProcessDefMaint::DefinitionName() {
    return Window() ? Window()->DefinitionName() : std::string();
}

void CFProcessDefMaint::DefinitionName(const std::string& name) {
    if (FProcessDefMaint* window = Loaded()) window->DefinitionName(name);
}

std::string CFProcessDefMaint::DefinitionPath() {
    return Window() ? Window()->DefinitionPath() : std::string();
}

void CFProcessDefMaint::DefinitionPath(const std::string& path) {
    if (FProcessDefMaint* window = Window()) window->DefinitionPath(path);
}

bool CFProcessDefMaint::RefreshDefinition() {
    FProcessDefMaint* window = Loaded();
    return window != nullptr && window->RefreshDefinition();
}

// The name is read back from the window, so a missing window also ends here with -1, before the
// base class shows anything.
int CFProcessDefMaint::ShowForm(int mode, QWidget* owner) {
    if (DefinitionName().empty()) {
        host::MsgBox("No definition name was given.", host::vbCritical | host::vbOKOnly);
        return -1;
    }
    return CFormWrapper::ShowForm(mode, owner);
}

}  // namespace tavo
