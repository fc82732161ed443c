/*
 * Moves a test process into a root folder of its own and fills that folder with process
 * definitions whose files or folders are symbolic links into the root. The fixtures are written
 * from outside, through a TempDir, and put down the marker that the entering process looks for
 * after its chroot. A listing that shows links as links lets a test compare the tree before and
 * after a run.
 */
#include "PrivateRoot.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "testsupport/TempDir.h"

namespace tavo::test {

namespace fs = std::filesystem;

std::string EnterPrivateRoot(const std::string& folder) {
    // The new user namespace gives an ordinary user the right to call chroot, which a superuser
    // already has. The kernel refuses CLONE_NEWUSER to a process with several threads, so this
    // must run before any thread starts.
    if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // chroot leaves the working directory where it was, so without the chdir relative paths would
    // still resolve outside the new root.
    if (::chroot(folder.c_str()) != 0 || ::chdir("/") != 0)
        return std::string("chroot: ") + std::strerror(errno);
    // Looked up by absolute path, the marker shows that "/" is now the test's folder and not the
    // machine's own root.
    if (::access((std::string("/") + PrivateRootMarker).c_str(), F_OK) != 0)
        return "the root folder is not the test's folder";
    return {};
}

void WriteDefinitionsLinkedToTheRoot(const TempDir& root) {
    root.Write(PrivateRootMarker, "");
    root.Write("ProcessCntl.txt",
               "RunTAVOAcct Yes\r\nRunTAVOBill Yes\r\nRemoveFilesBeforeProcessing Yes\r\n"
               "ArchiveProcessFiles Yes\r\nAcctInputFile CurrentXsr.txt\r\n"
               "AcctOutputDetailFile Detail.txt\r\nAcctOutputIdentFile Ident.txt\r\n"
               "BillInputFile Detail.txt\r\nBillDetailFile BillDetail.txt\r\n"
               "BillSummaryFile BillSummary.txt\r\n");
    // Each file holds its own name, so a removed, overwritten or swapped file shows up in a
    // comparison.
    for (const char* name : {"CurrentXsr.txt", "Detail.txt", "Ident.txt", "BillDetail.txt",
                             "BillSummary.txt", "AcctResults.txt", "BillMsg.txt"})
        root.Write(name, std::string("kept ") + name + "\r\n");
    fs::create_directories(root / "defs" / "Linked");
    // A link's target is resolved from the folder holding the link: ".." from "defs" is the root,
    // while "out", one folder deeper, needs "../..".
    fs::create_directory_symlink("..", root / "defs" / "RootDef");
    fs::create_directory_symlink("../..", root / "defs" / "Linked" / "out");
    root.Write("defs/Linked/ProcessCntl.txt",
               "RunTAVOAcct Yes\r\nRunTAVOBill Yes\r\nRemoveFilesBeforeProcessing Yes\r\n"
               "AcctInputFile CurrentXsr.txt\r\nAcctOutputDetailFile Detail.txt\r\n"
               "AcctOutputIdentFile Ident.txt\r\nBillInputFile Detail.txt\r\n"
               "BillDetailFile out/BillDetail.txt\r\nBillSummaryFile BillSummary.txt\r\n");
    root.Write("defs/Linked/AcctCntl.txt", "");
    root.Write("defs/Linked/BillCntl.txt", "");
    root.Write("defs/Linked/CurrentXsr.txt", "input\r\n");
}

void WriteFilesLinkedToTheRoot(const TempDir& root) {
    root.Write(PrivateRootMarker, "");
    root.Write("victim.txt", "kept victim\r\n");
    root.Write("kept/ProcessCntl.txt", "Description kept\r\n");
    const fs::path defs = root / "defs";
    fs::create_directories(defs / "Files");
    fs::create_symlink("/victim.txt", defs / "Files" / "ProcessCntl.txt");
    fs::create_symlink("../../made-acct.txt", defs / "Files" / "AcctCntl.txt");
    // Two hops: "BillCntl.txt" leads to "chain" beside it, which leads to "/made-bill.txt".
    // Creating a link doesn't require its target to exist.
    fs::create_symlink("chain", defs / "Files" / "BillCntl.txt");
    fs::create_symlink("../../made-bill.txt", defs / "Files" / "chain");
    // Runs that would write through a link; nothing is removed beforehand,
    // so the engines would write where the links lead.
    const std::string runs =
        "RemoveFilesBeforeProcessing No\r\nAcctInputFile CurrentXsr.txt\r\n"
        "AcctOutputDetailFile Detail.txt\r\nAcctOutputIdentFile Ident.txt\r\n"
        "BillInputFile Detail.txt\r\nBillDetailFile BillDetail.txt\r\n"
        "BillSummaryFile BillSummary.txt\r\n";
    for (const char* name : {"Sorted", "Messages", "Dangling"}) {
        const std::string folder = std::string("defs/") + name + "/";
        // "Sorted" runs only the account engine, the other two only the bill engine.
        const bool acct = std::string(name) == "Sorted";
        root.Write(folder + "ProcessCntl.txt", std::string("RunTAVOAcct ") +
                                                   (acct ? "Yes" : "No") + "\r\nRunTAVOBill " +
                                                   (acct ? "No" : "Yes") + "\r\n" + runs);
        root.Write(folder + "AcctCntl.txt", "");
        root.Write(folder + "BillCntl.txt", "");
        root.Write(folder + "CurrentXsr.txt", "input\r\n");
    }
    fs::create_symlink("../../victim.txt", defs / "Sorted" / "Detail.txt");
    root.Write("defs/Messages/Detail.txt", "detail\r\n");
    fs::create_symlink("../../made-msg.txt", defs / "Messages" / "BillMsg.txt");
    root.Write("defs/Dangling/Detail.txt", "detail\r\n");
    fs::create_symlink("/made-summary.txt", defs / "Dangling" / "BillSummary.txt");
    fs::create_directories(defs / "Elsewhere");
    fs::create_symlink("../../kept/ProcessCntl.txt", defs / "Elsewhere" / "ProcessCntl.txt");
}

std::string LinkedControlFileRefusal(const std::string& file, const std::string& target) {
    return "The control file '/defs/Files/" + file + "' is a symbolic link to '" + target +
           "', in the root of the file system, where no process definitions are kept: nothing "
           "is read or written there. Make '" +
           file + "' in the definition folder a file of its own, or a link to a file elsewhere.";
}

std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        // Asked first because is_regular_file follows links and would report the target. The
        // iterator doesn't descend into linked folders by default, so "RootDef" yields "<link to
        // ..>" rather than an endless walk.
        if (entry.is_symlink())
            files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else
            files[name] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    }
    return files;
}

}  // namespace tavo::test
