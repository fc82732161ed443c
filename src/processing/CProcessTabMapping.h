#pragma once

#include <string>
#include <vector>

#include "processing/CControlFile_p.h"
#include "processing/MDefinitionFields.h"

namespace tavo {

class CConfigSettings;
class CControlFileProcess;
class CDefinitionEditorState;

/// The "Process Options" tab and the "Versions" tab of the definition
/// editor against "ProcessCntl.txt" and the engines' registrations. The
/// members return the messages the window shows, in order.
namespace CProcessTabMapping {

/// Loads the process control file and puts its settings into the state in
/// the editor's order (the remove box before the run boxes, the connection
/// switch before its data source). A file that cannot be loaded gives
/// "Unable to load Process control information: " and its text; the state
/// then takes what the object holds.
std::vector<std::string> Load(CControlFileProcess& file, CConfigSettings* settings,
                              CDefinitionEditorState& state,
                              CControlFile::Missing missing = CControlFile::Missing::WriteDefaults);

/// The tab's values in the order the save puts them into the process file.
const std::vector<MDefinitionFields::Store>& Fields();

/// Puts the tab's values into the process object (nothing is saved here).
void Store(const CDefinitionEditorState& state, CControlFileProcess& file);

/// Saves the process object; "Unable to update the Process control file: "
/// and the object's text when that fails.
std::vector<std::string> Save(CControlFileProcess& file);

/// The engines' files and versions: the account engine, its resource
/// library beside it, the bill engine and the sort.
void LoadVersions(CDefinitionEditorState& state);

}  // namespace CProcessTabMapping
}  // namespace tavo
