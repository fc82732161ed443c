#pragma once

#include <filesystem>
#include <memory>

namespace tavo::test {

class HeldByChild;

/// A run at work on a definition, as another program sees it: another
/// process (this test program started again, running the test
/// "DefinitionHolderChild.HoldsTheLock") holds the definition folder's lock
/// until `Release` or the end of the object. The constructor returns once the
/// lock is held (a test assertion fails when it never is).
class DefinitionHolder {
  public:
    explicit DefinitionHolder(const std::filesystem::path& folder);
    ~DefinitionHolder();
    DefinitionHolder(const DefinitionHolder&) = delete;
    DefinitionHolder& operator=(const DefinitionHolder&) = delete;

    /// Lets the lock go and waits for the other process to end.
    void Release();

  private:
    std::unique_ptr<HeldByChild> child_;
};

}  // namespace tavo::test
