#pragma once

#include <string>

#include "tools/forms/FDBTableViewer.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the table viewer: `TableConnectionString`, `Editable`,
/// `TableName` or `QueryString`, `TableRefresh`, then `ShowForm` when it gave
/// True. The window is loaded when the wrapper is made.
class CFDBTableViewer : public CFormWrapper<FDBTableViewer> {
  public:
    CFDBTableViewer();
    void TableConnectionString(std::string connectionString);
    void Editable(bool editable);
    void TableName(std::string text);
    /// The same as TableName.
    void QueryString(std::string text) { TableName(std::move(text)); }
    /// False after UnloadForm.
    bool TableRefresh();
};

}  // namespace tavo
