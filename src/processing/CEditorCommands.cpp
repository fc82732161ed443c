/*
 * Works out the file paths and box texts behind the definition editor's table, input and client
 * search controls. A file in the definition folder is shown by its bare name, and TablePath and
 * EditInput put the folder in front again. The folder is joined by plain concatenation, so callers
 * must pass it with its trailing separator.
 */
#include "processing/CEditorCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/Host.h"
#include "processing/CDefinitionEditorState.h"
#include "processing/CResultViewerRules.h"
#include "vb/Strings.h"

namespace tavo::CEditorCommands {

namespace {

std::size_t LastSeparator(const std::string& text) {
    return text.find_last_of("/\\");
}

bool RegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string TableInitialFolder(const std::string& boxText, const std::string& definitionFolder) {
    // The separator is kept: "/data/rates.txt" gives "/data/".
    const std::size_t cut = LastSeparator(boxText);
    return cut == std::string::npos ? definitionFolder : boxText.substr(0, cut + 1);
}

bool ChosenTable(const std::string& chosen, const std::string& definitionFolder,
                 std::string& boxText) {
    if (chosen.empty()) return false;
    // Created only when missing: O_EXCL never opens a file that is there.
    const int fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    // The open also fails for a file that already exists, so this check decides. A folder, or a
    // file that could not be created, returns false with boxText unchanged.
    if (!RegularFile(chosen)) return false;
    const std::size_t cut = LastSeparator(chosen);
    const std::string name = cut == std::string::npos ? chosen : chosen.substr(cut + 1);
    boxText = vb::UCase(chosen) == vb::UCase(definitionFolder + name) ? name : chosen;
    return true;
}

bool ChosenInput(const std::string& chosen, std::string& boxText) {
    if (chosen.empty() || !RegularFile(chosen)) return false;
    const std::size_t cut = LastSeparator(chosen);
    boxText = cut == std::string::npos ? chosen : chosen.substr(cut + 1);
    return true;
}

std::string TablePath(const std::string& boxText, const std::string& definitionFolder) {
    // A bare name skips the file test, which would otherwise look in the working directory. A text
    // with a separator that names no regular file is also taken relative to the definition folder.
    if (LastSeparator(boxText) != std::string::npos && RegularFile(boxText)) return boxText;
    return definitionFolder + boxText;
}

InputEdit EditInput(const std::string& boxText, const std::string& definitionFolder) {
    InputEdit edit;
    // A blank box returns the default edit, with no path or message set.
    if (vb::Trim(boxText).empty()) return edit;
    edit.path = definitionFolder + boxText;
    struct stat info {};
    if (::stat(edit.path.c_str(), &info) != 0) {
        edit.action = InputEdit::Action::Refuse;
        edit.message = "File '" + edit.path + "' could not be found.";
    } else if (!CResultViewerRules::MayOpenExternally(edit.path)) {
        edit.action = InputEdit::Action::Refuse;
        edit.message = "File '" + edit.path + "' could not be opened: Access denied";
    } else {
        edit.action = InputEdit::Action::Open;
    }
    return edit;
}

bool FillSearchFields(CDefinitionEditorState& state, const std::string& structure,
                      long startOffset, const std::vector<long>& lengths) {
    // The defaults are set before the question, so answering No still leaves offset and first
    // length at "1" and the other lengths empty.
    state.clientOffset = "1";
    state.clientLengths[0] = "1";
    for (int i = 1; i < 9; ++i) state.clientLengths[i].clear();
    if (lengths.empty()) return true;
    if (lengths.size() > 9 &&
        host::MsgBox("The " + structure + " account structure has more than 9 fields.\r\n\r\n" +
                         "Do you want to populate the client search fields with the first nine "
                         "fields from this account structure?",
                     host::vbYesNo) != host::vbYes)
        return false;
    state.clientOffset = std::to_string(startOffset);
    // Lengths 4, 2, 6 fill the first three boxes and leave six empty; a tenth length is dropped.
    for (std::size_t i = 0; i < lengths.size() && i < 9; ++i)
        state.clientLengths[i] = std::to_string(lengths[i]);
    return true;
}

}  // namespace tavo::CEditorCommands
