#pragma once

#include <string>

class QWidget;

/// The one way the other windows open the read-only table viewer.
namespace tavo::MTableViewer {

/// Makes a table viewer on `connectionString` for `text` (a table name with
/// its object prefix, or a SELECT text), not editable, and shows it modally
/// over `owner` (centred on the screen without one) when its refresh gives
/// True. Returns once the viewer has closed; the viewer is unloaded then.
void ShowTableOrQuery(const std::string& connectionString, const std::string& text,
                      QWidget* owner);

}  // namespace tavo::MTableViewer
