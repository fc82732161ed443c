#pragma once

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

}  // namespace tavo::test
