/*
 * Builds the paths of a process definition and decides whether its files may be touched. The
 * refusal functions share one convention: an empty string lets the caller go on, anything else is
 * the text to show. They rest on two kinds of test: `StaysInFolder` judges a name by its text
 * alone, while `IsFileSystemRoot` and `LinkTargetAtRoot` ask the file system and so see where
 * links lead. `RunFilesRefusal` applies both to the files a run writes or deletes. A folder that
 * names are appended to must already end in "/".
 */
#include "processing/MProcessDefinition.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "utilities/MReplaceFile.h"

namespace tavo::MProcessDefinition {

// An empty path comes out as "/", so a definitions folder left blank is caught by `FolderRefusal`
// as the root.
std::string NormalisePath(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

bool IsFileSystemRoot(const std::string& path) {
    // The same folder as "/", whatever name leads to it; a relative name is
    // taken from the current folder, as every file call here takes it.
    struct stat root {
    }, folder{};
    const std::string name = path.empty() ? std::string(".") : path;
    // Device and inode together identify a folder, and `stat` follows links, so "/defs/.."
    // compares equal to "/". When either call fails, as for a missing folder, the answer is false.
    return ::stat("/", &root) == 0 && ::stat(name.c_str(), &folder) == 0 &&
           root.st_dev == folder.st_dev && root.st_ino == folder.st_ino;
}

std::string FolderRefusal(const std::string& path) {
    if (!IsFileSystemRoot(path)) return {};
    return "The Process Definition Path '" + path +
           "' is the root of the file system, where no process definitions are kept: nothing "
           "is listed, made, renamed, removed or written there. Choose another folder as the "
           "\"Process Definition Path\" in System Administration > Configuration Information, "
           "on the Processing page.";
}

std::string FolderRefusal(const std::string& path, const std::string& name) {
    // The definitions folder is checked first, so that its text, which names the setting to
    // change, wins over the one about a single definition.
    if (std::string refusal = FolderRefusal(path); !refusal.empty()) return refusal;
    const std::string folder = Folder(path, name);
    if (!IsFileSystemRoot(folder)) return {};
    return "The folder of the process definition '" + name + "', '" + folder +
           "', is the root of the file system, where no process definitions are kept: nothing "
           "is read, written or deleted there. Make the definition a folder of its own.";
}

std::string LinkTargetAtRoot(const std::string& path) {
    namespace fs = std::filesystem;
    struct stat link {};
    // `lstat` looks at the link itself, where `stat` would look at its target. An ordinary or
    // missing file ends here.
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
    // The file a save would replace, which is also the one a read opens.
    std::string target, ignored;
    if (!MReplaceFile::TargetOf(path, target, ignored)) return {};
    const fs::path leadsTo(target);
    // Only the folder that directly holds the target counts: a link to "/victim.txt" is reported,
    // one into an ordinary folder such as "/srv" is not.
    const std::string folder = leadsTo.parent_path().string();
    if (!IsFileSystemRoot(folder.empty() ? std::string(".") : folder)) return {};
    // Named as the file system resolves it ("/victim.txt", not
    // "/defs/Def/../../victim.txt").
    std::error_code ec;
    // `weakly_canonical` also accepts a target that does not exist yet. If it fails, the
    // unresolved name is returned, because an empty result would mean that there is nothing to
    // refuse.
    const fs::path shown = fs::weakly_canonical(leadsTo, ec);
    return ec ? target : shown.string();
}

namespace {

/// "<subject> is a symbolic link to '<target>', in the root ...: nothing is
/// <nothing> there. "
std::string LinkAtRootText(const std::string& subject, const std::string& target,
                           const char* nothing) {
    return subject + " is a symbolic link to '" + target +
           "', in the root of the file system, where no process definitions are kept: nothing "
           "is " +
           nothing + " there. ";
}

/// The name of a file in the definition folder without its folder.
std::string BareName(const std::string& path) {
    // Without a "/", `find_last_of` gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept.
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string ControlFileRefusal(const std::string& path) {
    const std::string target = LinkTargetAtRoot(path);
    if (target.empty()) return {};
    return LinkAtRootText("The control file '" + path + "'", target, "read or written") +
           "Make '" + BareName(path) +
           "' in the definition folder a file of its own, or a link to a file elsewhere.";
}

std::string Folder(const std::string& path, const std::string& name) {
    return path + name + "/";
}

bool IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 puts the NUL into the set; without it the string would end before that
    // character.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    // `front` and `back` need at least one character, which the empty test above ensures.
    return name.front() != ' ' && name.back() != ' ';
}

std::string InvalidNameText(const std::string& name) {
    return "'" + name + "' is not a valid process definition name.";
}

std::string FileName(const std::string& stored) {
    std::string name = stored;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string Resolve(const std::string& folder, const std::string& stored) {
    const std::string name = FileName(stored);
    // Tested after the backslashes are turned, so a stored "\out.txt" counts as absolute too.
    if (!name.empty() && name.front() == '/') return name;
    return folder + name;
}

// Counts how deep the name is below the folder, part by part. "a/../b.txt" goes 1, 0, 1 and stays;
// "a/../../b.txt" goes 1, 0, -1 and is rejected at once, although its last part would raise the
// depth again. "a/.." ends at 0, which is the folder itself and not a file in it.
bool StaysInFolder(const std::string& stored) {
    const std::string name = FileName(stored);
    if (name.empty() || name.front() == '/') return false;
    long depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        // For the last part `find` gives npos, which `min` cuts to the length; `start` then
        // becomes the length + 1 and ends the loop.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            // Empty parts and "." leave the depth alone, so "a//./b.txt" counts as 2.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return depth > 0;
}

const char* Caption(WrittenFile file) {
    switch (file) {
        case WrittenFile::AcctDetail:
            return "Account Output Detail File";
        case WrittenFile::AcctIdent:
            return "Account Output Identifiers File";
        case WrittenFile::AcctException:
            return "Exception Output File";
        case WrittenFile::Xsrp:
            return "XSR+ Output File";
        case WrittenFile::BillInput:
            return "Bill Input Detail File";
        case WrittenFile::BillSummary:
            return "Bill Output Summary File";
        case WrittenFile::BillDetail:
            return "Bill Output Detail File";
    }
    return "";
}

namespace {

/// Each file a run of `files` writes or deletes, in the order of `WrittenFile`.
std::vector<std::pair<WrittenFile, const std::string*>> WrittenFiles(const RunFiles& files) {
    // Removal covers the outputs of both engines when either runs: a bill run with removal lists
    // the account files too, but not the bill input, which is listed for an account run only.
    const bool remove = files.removeOldOutputs && (files.runAcct || files.runBill);
    // The pointers refer to strings inside `files`, which must outlive this list.
    std::vector<std::pair<WrittenFile, const std::string*>> written;
    if (remove || files.runAcct) {
        written.emplace_back(WrittenFile::AcctDetail, &files.acctDetail);
        written.emplace_back(WrittenFile::AcctIdent, &files.acctIdent);
        if (files.exceptionProcessing)
            written.emplace_back(WrittenFile::AcctException, &files.acctException);
        if (files.createXsrp) written.emplace_back(WrittenFile::Xsrp, &files.xsrp);
    }
    // The sort writes the bill input.
    if (files.runAcct) written.emplace_back(WrittenFile::BillInput, &files.billInput);
    if (remove || files.runBill) {
        written.emplace_back(WrittenFile::BillSummary, &files.billSummary);
        written.emplace_back(WrittenFile::BillDetail, &files.billDetail);
    }
    return written;
}

}  // namespace

std::vector<std::pair<WrittenFile, std::string>> NamesLeavingFolder(const RunFiles& files) {
    // Holds copies of the names, so the result does not depend on `files` afterwards.
    std::vector<std::pair<WrittenFile, std::string>> leaving;
    for (const auto& [file, name] : WrittenFiles(files))
        if (!StaysInFolder(*name)) leaving.emplace_back(file, *name);
    return leaving;
}

std::string LeavesFolderText(WrittenFile file, const std::string& name) {
    return std::string("The ") + Caption(file) + " '" + name + "' leaves the definition folder.";
}

std::string RunFilesRefusal(const std::string& folder, const RunFiles& files) {
    // The text test covers every name before the file system is asked, so the loop below sees only
    // relative names that stay under `folder`.
    if (const auto leaving = NamesLeavingFolder(files); !leaving.empty())
        return LeavesFolderText(leaving.front().first, leaving.front().second);
    for (const auto& [file, name] : WrittenFiles(files)) {
        // A name that stays in the folder may still pass through a link
        // inside it; the file lands where that link leads.
        const std::string resolved = Resolve(folder, *name);
        // Keeps the trailing "/": "/defs/Def/sub/out.txt" gives "/defs/Def/sub/". A folder that
        // does not exist is not taken for the root and passes.
        const std::string parent = resolved.substr(0, resolved.find_last_of('/') + 1);
        const std::string caption = std::string("The ") + Caption(file) + " '" + *name + "'";
        if (IsFileSystemRoot(parent))
            return caption + " lies in the folder '" + parent +
                   "', the root of the file system, where no process definitions are kept: "
                   "nothing is written or deleted there.";
        // So may the file itself: it is written where its link leads.
        if (const std::string target = LinkTargetAtRoot(resolved); !target.empty())
            return LinkAtRootText(caption, target, "written or deleted") +
                   "Change the name of the " + Caption(file) + ", or make '" + *name +
                   "' in the definition folder a file of its own.";
    }
    // The engines write their results and messages into the folder under
    // names of their own.
    std::vector<const char*> engineFiles;
    // These fixed names lie directly in `folder`, so their text cannot lead out of it and only a
    // link needs checking.
    if (files.runAcct) engineFiles.insert(engineFiles.end(), {"AcctResults.txt", "AcctMsg.txt"});
    if (files.runBill) engineFiles.insert(engineFiles.end(), {"BillResults.txt", "BillMsg.txt"});
    for (const char* name : engineFiles) {
        if (const std::string target = LinkTargetAtRoot(folder + name); !target.empty())
            return LinkAtRootText(std::string("The file '") + name + "' of the definition",
                                  target, "written or deleted") +
                   "Make '" + name + "' in the definition folder a file of its own.";
    }
    return {};
}

}  // namespace tavo::MProcessDefinition
