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
    if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (::chroot(folder.c_str()) != 0 || ::chdir("/") != 0)
        return std::string("chroot: ") + std::strerror(errno);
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
    for (const char* name : {"CurrentXsr.txt", "Detail.txt", "Ident.txt", "BillDetail.txt",
                             "BillSummary.txt", "AcctResults.txt", "BillMsg.txt"})
        root.Write(name, std::string("kept ") + name + "\r\n");
    fs::create_directories(root / "defs" / "Linked");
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

}  // namespace tavo::test
