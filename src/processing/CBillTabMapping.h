#pragma once

#include <string>
#include <vector>

#include "processing/CControlFile_p.h"
#include "processing/MDefinitionFields.h"
#include "vb/OleDate.h"

namespace tavo {

class CControlFileBill;
class CControlFileProcess;
class CDefinitionEditorState;

/// The "TAVO Bill Options" tab of the definition editor against
/// "BillCntl.txt" and the bill members of "ProcessCntl.txt", its two grids
/// included.
namespace CBillTabMapping {

/// Loads the bill control file and puts the tab's settings into the state
/// (the process object is already loaded). A file that cannot be loaded
/// gives "Unable to load Bill control information: " and its text.
std::vector<std::string> Load(CControlFileBill& bill, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today,
                              CControlFile::Missing missing = CControlFile::Missing::WriteDefaults);

/// The tab's values in the order the save puts them into the bill and
/// process files; the break fields as the save corrects them.
const std::vector<MDefinitionFields::Store>& Fields();

/// Puts the tab's values into the objects, after correcting the break-field
/// boxes as the save does. The field rows must have passed
/// `CDefinitionEditorState::CheckBillFields`.
void Store(CDefinitionEditorState& state, CControlFileBill& bill, CControlFileProcess& process);

}  // namespace CBillTabMapping
}  // namespace tavo
