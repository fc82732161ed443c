#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tavo::test {

class TempDir;

/// The variable that names the private root of a test process.
inline constexpr const char* PrivateRootVariable = "TAVO_TEST_PRIVATE_ROOT";
/// The file a private root holds, by which a process knows it is in it.
inline constexpr const char* PrivateRootMarker = "private-root-of-a-test";
/// The exit status of a process that could not have a root of its own.
inline constexpr int CannotEnterPrivateRoot = 42;
/// The machine store (event log) of a process in a private root, within it.
inline constexpr const char* PrivateMachineStore = "machine-store";

/// Makes `folder` (which holds `PrivateRootMarker`) the root folder of this
/// process: "" once "/" is that folder, else why not. A superuser changes its
/// root at once; another user first takes a user and mount namespace of its
/// own.
std::string EnterPrivateRoot(const std::string& folder);

/// Makes `root` (a test's folder, later a private root) hold a definitions
/// folder "defs" with two definitions: "RootDef", a link to the root, and
/// "Linked", whose bill detail output "out/BillDetail.txt" lies behind a link
/// to the root inside its folder. The root holds the marker, a process
/// control file of its own that asks for the removal of old outputs and for
/// archive copies, and the files such a run would remove; no account or bill
/// control file. The links lead up ("..") rather than to "/", so that even
/// outside the private root they stay within the test's folder.
void WriteDefinitionsLinkedToTheRoot(const TempDir& root);

/// The refusal of the definition "RootDef" in "/defs".
inline constexpr const char* RootDefRefusal =
    "The folder of the process definition 'RootDef', '/defs/RootDef/', is the root of the file "
    "system, where no process definitions are kept: nothing is read, written or deleted there. "
    "Make the definition a folder of its own.";
/// The failure of a run of "Linked" in "/defs".
inline constexpr const char* LinkedRunFailure =
    "Process Control: The Bill Output Detail File 'out/BillDetail.txt' lies in the folder "
    "'/defs/Linked/out/', the root of the file system, where no process definitions are kept: "
    "nothing is written or deleted there.";

/// Makes `root` (a test's folder, later a private root) hold, beside the
/// marker, the file "victim.txt", a folder "kept" with a process control
/// file, and a definitions folder "defs" whose definitions have files that
/// are symbolic links into the root (absolute ones as well as ones leading up
/// with ".."): "Files", whose three control files lead to "/victim.txt",
/// to "/made-acct.txt" (no file yet) and, through a second link "chain", to
/// "/made-bill.txt"; "Sorted", whose account detail output and bill input
/// "Detail.txt" leads to "/victim.txt"; "Messages", whose bill engine
/// message file leads to "/made-msg.txt"; "Dangling", whose bill summary
/// output leads to "/made-summary.txt"; and "Elsewhere", whose process
/// control file leads to "/kept/ProcessCntl.txt", outside the root folder.
void WriteFilesLinkedToTheRoot(const TempDir& root);

/// The refusal of the control file `file` of "Files" in "/defs", a link to
/// `target`.
std::string LinkedControlFileRefusal(const std::string& file, const std::string& target);

/// The failures of runs of "Sorted", "Messages" and "Dangling" in "/defs".
inline constexpr const char* SortedRunFailure =
    "Process Control: The Account Output Detail File 'Detail.txt' is a symbolic link to "
    "'/victim.txt', in the root of the file system, where no process definitions are kept: "
    "nothing is written or deleted there. Change the name of the Account Output Detail File, "
    "or make 'Detail.txt' in the definition folder a file of its own.";
inline constexpr const char* MessagesRunFailure =
    "Process Control: The file 'BillMsg.txt' of the definition is a symbolic link to "
    "'/made-msg.txt', in the root of the file system, where no process definitions are kept: "
    "nothing is written or deleted there. Make 'BillMsg.txt' in the definition folder a file "
    "of its own.";
inline constexpr const char* DanglingRunFailure =
    "Process Control: The Bill Output Summary File 'BillSummary.txt' is a symbolic link to "
    "'/made-summary.txt', in the root of the file system, where no process definitions are "
    "kept: nothing is written or deleted there. Change the name of the Bill Output Summary "
    "File, or make 'BillSummary.txt' in the definition folder a file of its own.";

/// Every file, folder and link under `folder`, by its relative name: a
/// file's contents, "<folder>", or "<link to TARGET>"; links are never
/// followed.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder);

}  // namespace tavo::test
