/*
 * Lets a test see a definition folder locked by another process. The constructor starts this
 * program again for the child test below and passes the folder in an environment variable. The
 * child takes the lock, reports success or its reason, and waits until it is let go.
 */
#include "DefinitionHolder.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "processing/CDefinitionLock.h"
#include "testsupport/TestChild.h"

namespace tavo::test {
namespace {

constexpr const char* HolderFolder = "TAVO_HOLDER_FOLDER";

}  // namespace

DefinitionHolder::DefinitionHolder(const std::filesystem::path& folder)
    : child_(std::make_unique<HeldByChild>(
          "DefinitionHolderChild.HoldsTheLock",
          std::vector<std::string>{std::string(HolderFolder) + "=" + folder.string()})) {
    EXPECT_TRUE(child_->Holds()) << "the other process did not take the lock of " << folder << ": "
                                 << child_->Failure();
}

// Defined here because destroying the unique_ptr needs the complete HeldByChild, which the header
// only declares.
DefinitionHolder::~DefinitionHolder() = default;

void DefinitionHolder::Release() {
    child_->Release();
}

/// The other process of `DefinitionHolder`; skipped when not started so.
TEST(DefinitionHolderChild, HoldsTheLock) {
    const char* folder = std::getenv(HolderFolder);
    if (folder == nullptr || !HeldByChild::InChild()) GTEST_SKIP() << "started by other tests only";
    CDefinitionLock lock;
    std::string reason;
    if (lock.Take(folder, reason) != CDefinitionLock::Result::Taken) {
        HeldByChild::ChildFailed(reason);
        FAIL() << reason;
    }
    HeldByChild::ChildHolds();
    HeldByChild::WaitWhileChildHolds();
}

}  // namespace tavo::test
