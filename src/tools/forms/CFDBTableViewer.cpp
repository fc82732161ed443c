/*
 * Passes the viewer's settings and its refresh on to the window; each call first checks for a null
 * window, in which case a setter does nothing and the refresh gives false.
 */
#include "tools/forms/CFDBTableViewer.h"

namespace tavo {

CFDBTableViewer::CFDBTableViewer() {
    Loaded();
}

void CFDBTableViewer::TableConnectionString(std::string connectionString) {
    if (FDBTableViewer* window = Window()) window->TableConnectionString(std::move(connectionString));
}

void CFDBTableViewer::Editable(bool editable) {
    if (FDBTableViewer* window = Window()) window->Editable(editable);
}

void CFDBTableViewer::TableName(std::string text) {
    if (FDBTableViewer* window = Window()) window->TableName(std::move(text));
}

bool CFDBTableViewer::TableRefresh() {
    FDBTableViewer* window = Loaded();
    return window != nullptr && window->TableRefresh();
}

}  // namespace tavo
