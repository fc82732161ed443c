#pragma once

#include <string>
#include <vector>

namespace tavo {

class CDefinitionEditorState;

/// The file commands of the definition editor's option tabs, as the window
/// runs them around its dialogs.
namespace CEditorCommands {

/// The folder a table's Open dialog starts in: the folder part of the box's
/// text when it has one, else the definition folder.
std::string TableInitialFolder(const std::string& boxText, const std::string& definitionFolder);
/// After a table file was chosen: a missing file is created empty (an
/// existing one is never touched; a failure is passed over); then, when the
/// file is there, the box gets its plain name when it lies in the definition
/// folder (letter case aside), else the full path. False leaves the box.
bool ChosenTable(const std::string& chosen, const std::string& definitionFolder,
                 std::string& boxText);
/// An input file chosen anywhere: the box gets its name alone, when the file
/// is there. False leaves the box.
bool ChosenInput(const std::string& chosen, std::string& boxText);
/// The table a table's Edit opens: the box's text when it holds a folder
/// and names an existing file, else the text in the definition folder.
std::string TablePath(const std::string& boxText, const std::string& definitionFolder);

/// What Edit of an input file does.
struct InputEdit {
    enum class Action { Nothing, Open, Refuse } action = Action::Nothing;
    std::string path;
    /// The message of a refusal.
    std::string message;
};
/// Nothing for a blank box; the file in the definition folder is opened by
/// the desktop's opener only when it is an existing regular file without
/// execute permission; a missing file "could not be found", another one
/// "could not be opened: Access denied".
InputEdit EditInput(const std::string& boxText, const std::string& definitionFolder);

/// "Populate Fields": the offset and the first length become "1", the other
/// lengths empty; then, for a structure with levels, its start offset and
/// the lengths of its first nine levels; a structure of more than nine
/// levels is asked about first (No leaves the fields as cleared). False
/// when the question was answered No.
bool FillSearchFields(CDefinitionEditorState& state, const std::string& structure,
                      long startOffset, const std::vector<long>& lengths);

}  // namespace CEditorCommands
}  // namespace tavo
