#pragma once

#include <string>
#include <vector>

#include "processing/CControlFile_p.h"
#include "processing/MDefinitionFields.h"
#include "vb/OleDate.h"

namespace tavo {

class CControlFileAcct;
class CControlFileProcess;
class CDefinitionEditorState;

/// The "TAVO Account Options" tab of the definition editor against
/// "AcctCntl.txt" and the account members of "ProcessCntl.txt", with the
/// file-name collision checks of the save.
namespace CAcctTabMapping {

/// Loads the account control file and puts the tab's settings into the
/// state (the process object is already loaded). A file that cannot be loaded gives "Unable to
/// load Account control information: " and its text.
std::vector<std::string> Load(CControlFileAcct& acct, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today,
                              CControlFile::Missing missing = CControlFile::Missing::WriteDefaults);

/// The tab's values in the order the save puts them into the account and
/// process files, in three groups: the process type and date selection
/// (before the collision checks), the file names and what goes with them,
/// and the rest.
const std::vector<MDefinitionFields::Store>& GeneralFields();
const std::vector<MDefinitionFields::Store>& FileFields();
const std::vector<MDefinitionFields::Store>& RestFields();

/// Process type and date selection (before the collision checks).
void StoreGeneral(const CDefinitionEditorState& state, CControlFileAcct& acct);
/// Collision checks 1 to 4: the message to show, "" when none holds.
std::string FileCollision(const CDefinitionEditorState& state);
/// The file names and what goes with them.
void StoreFiles(const CDefinitionEditorState& state, CControlFileAcct& acct,
                CControlFileProcess& process);
/// Collision check 5 (the XSR Plus file): the message, "" when it holds not.
std::string XsrpCollision(const CDefinitionEditorState& state);
/// The slot grids, account code conversion, exception processing, the
/// shifts, the XSR Plus name, the trace flag and the data check.
void StoreRest(const CDefinitionEditorState& state, CControlFileAcct& acct,
               CControlFileProcess& process);

}  // namespace CAcctTabMapping
}  // namespace tavo
