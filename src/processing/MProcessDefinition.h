#pragma once

#include <string>
#include <utility>
#include <vector>

/// Where a process definition lives: the definitions folder (`DefinitionPath`,
/// always ending in "/" once set), the definition's own folder beneath it
/// (path + name + "/"), the check of a definition name, and the files a
/// control file names, resolved against the definition folder.
namespace tavo::MProcessDefinition {

/// The definitions folder as a `DefinitionPath` let stores it: a "/" is
/// appended when missing, so "" becomes "/".
std::string NormalisePath(const std::string& path);

/// True when `path` is the root folder of the file system: "/" itself, or a
/// name that leads there (through "..", links or a bind mount of the root).
bool IsFileSystemRoot(const std::string& path);

/// "" for a definitions folder that may hold definitions. For the root of the
/// file system, which never does (its folders are the system's, not
/// definitions), the text of the refusal, naming the setting and where to
/// change it.
std::string FolderRefusal(const std::string& path);

/// "" for a definition whose folder may be read and written. The refusal of
/// `FolderRefusal` for a definitions folder at the root of the file system;
/// for a definition whose own folder leads there (a link to the root), the
/// text of that refusal, naming the definition and its folder. Nothing is
/// read, written or deleted in a refused folder.
std::string FolderRefusal(const std::string& path, const std::string& name);

/// Where the symbolic link `path` finally leads, when that lies in the root
/// folder of the file system: the file there (which need not exist yet),
/// links followed to the end, each relative one taken from its own link's
/// folder. "" when `path` is no symbolic link, or its links lead elsewhere or
/// cannot be followed (a save or read of it then fails on its own).
std::string LinkTargetAtRoot(const std::string& path);

/// "" for a control file that may be read and written. For one that is a
/// symbolic link into the root of the file system (`LinkTargetAtRoot`), the
/// refusal, naming the file, where it leads and what to do: nothing is read
/// or written through it. Links elsewhere are the administrator's own.
std::string ControlFileRefusal(const std::string& path);

/// The definition folder: `path` + `name` + "/".
std::string Folder(const std::string& path, const std::string& name);

/// True when `name` is one folder name: not empty, not "." or "..", no "/",
/// "\" or NUL, no blank at either end.
bool IsValidName(const std::string& name);

/// "'" + name + "' is not a valid process definition name."
std::string InvalidNameText(const std::string& name);

/// A file name from a control file with each stored "\" read as "/".
std::string FileName(const std::string& stored);

/// `stored` resolved against `folder`: an absolute name stays as it is, a
/// relative one is appended to the folder.
std::string Resolve(const std::string& folder, const std::string& stored);

/// True when `stored` names a file inside the definition folder: relative,
/// not empty, and no ".." leading out of the folder on the way.
bool StaysInFolder(const std::string& stored);

/// The files a run writes into its definition folder, or deletes there before
/// the engines run, as the process control file names them.
enum class WrittenFile {
    AcctDetail,
    AcctIdent,
    AcctException,
    Xsrp,
    BillInput,
    BillSummary,
    BillDetail,
};

/// The file as messages name it ("Bill Output Detail File").
const char* Caption(WrittenFile file);

/// What decides which of those files a run of a definition writes, and their
/// names as stored.
struct RunFiles {
    bool runAcct = false;
    bool runBill = false;
    /// "Remove output files before processing", as stored: it counts only
    /// when an engine runs.
    bool removeOldOutputs = false;
    bool exceptionProcessing = false;
    bool createXsrp = false;
    std::string acctDetail, acctIdent, acctException, xsrp;
    std::string billInput, billSummary, billDetail;
};

/// Each file a run of `files` writes or deletes whose name does not stay in
/// the definition folder (`StaysInFolder`), in the order of `WrittenFile`.
std::vector<std::pair<WrittenFile, std::string>> NamesLeavingFolder(const RunFiles& files);

/// "The <caption> '<name>' leaves the definition folder."
std::string LeavesFolderText(WrittenFile file, const std::string& name);

/// Why a run of `files` in the definition folder `folder` may not write or
/// delete them: the first file whose name leaves the folder
/// (`LeavesFolderText`), else the first whose own folder, as the file system
/// resolves it (through links), is the root of the file system, or that is
/// itself a symbolic link into the root (`LinkTargetAtRoot`); the message
/// and results files the engines of the run write are checked last, the
/// same way. "" when none.
std::string RunFilesRefusal(const std::string& folder, const RunFiles& files);

}  // namespace tavo::MProcessDefinition
