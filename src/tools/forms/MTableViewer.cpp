/*
 * Sets up a local table viewer completely before refreshing it, and returns without showing the
 * viewer when the refresh gives False.
 */
#include "tools/forms/MTableViewer.h"

#include "tools/forms/CFDBTableViewer.h"

namespace tavo::MTableViewer {

void ShowTableOrQuery(const std::string& connectionString, const std::string& text,
                      QWidget* owner) {
    CFDBTableViewer viewer;
    viewer.TableConnectionString(connectionString);
    viewer.Editable(false);
    viewer.TableName(text);
    if (viewer.TableRefresh()) viewer.ShowForm(1, owner);
}

}  // namespace tavo::MTableViewer
