#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavo {

class CControlFileAcct;
class CControlFileBill;
class CControlFileProcess;
class CDefinitionEditorState;

/// The definition editor's values as its save puts them into the control
/// files, one value at a time, so that a save can put only those the user
/// changed.
namespace MDefinitionFields {

/// The control files a value is put into; a group of values uses only the
/// files it names.
struct Files {
    CControlFileProcess* process = nullptr;
    CControlFileAcct* acct = nullptr;
    CControlFileBill* bill = nullptr;
};

/// One value: puts what the state shows of it into the files.
using Store = std::function<void(const CDefinitionEditorState& state, const Files& files)>;

/// Puts every value, in order.
void StoreAll(const std::vector<Store>& stores, const CDefinitionEditorState& state,
              const Files& files);

/// Puts, in order, only the values the state shows otherwise than `loaded`
/// did: each is put from both states into copies of the files, and into the
/// files when the lines differ. A value the user left alone keeps its lines
/// as the files hold them, also one the editor cannot show.
void StoreChanged(const std::vector<Store>& stores, const CDefinitionEditorState& state,
                  const CDefinitionEditorState& loaded, const Files& files);

/// Saves the three files as one (CControlFile::SaveTogether): every file is
/// checked before any is written, and a refusal writes none. "" when saved;
/// otherwise the one text to show: "Unable to update the <Process, Account
/// or Bill> control file: " and the reason, then what was not saved ("No
/// control file was saved: the changes to ProcessCntl.txt and BillCntl.txt
/// were not written.").
std::string SaveAll(const Files& files);

}  // namespace MDefinitionFields
}  // namespace tavo
