#pragma once

#include <string>

/// What programs of this system that have ended (killed, or out of disk or of
/// file size halfway) left in a folder they wrote: the hidden temporary files
/// of a replaced or copied file (MReplaceFile::TemporaryName: ".tavo-" + the
/// file's name + "." + pid + "." + 8 hexadecimal digits + "." + a count) and
/// the sort's work folders (".tavo-sort." + pid + "." + 6 letters or digits;
/// without the pid, as the sort named them before).
namespace tavo::MLeftoverFiles {

/// Removes from `folder` the temporary files and sort work folders of
/// programs that have ended. Those of a program still running stay (a save
/// in another program), as does every other name, and a symbolic link is
/// never followed. Errors are ignored: a folder that cannot be written keeps
/// them.
void RemoveWhatEndedProgramsLeft(const std::string& folder);

}  // namespace tavo::MLeftoverFiles
