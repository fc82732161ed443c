#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

/// Starts this test program again as another process that runs the one test
/// `test` ("Suite.Name"), with the caller's environment and `variables`
/// ("NAME=value") added, its standard output thrown away. The pid, or -1
/// when it could not start (the test fails then).
pid_t StartTestChild(const std::string& test, const std::vector<std::string>& variables);

/// The variable that makes a test child use its parent's machine and user
/// hives (the data-source store, the machine settings), as a second program
/// of the same account on the same machine does; without it every test
/// program has hives of its own.
inline constexpr const char* SharedStores = "TAVO_TEST_SHARED_STORES=1";

/// Another process (a test child, see StartTestChild) that takes something
/// and holds it for its parent, as another program would: a lock of a file
/// or a database. The parent makes a HeldByChild, which starts the child and
/// returns once the child has said that it holds it, or why not; the child
/// says so with ChildHolds or ChildFailed and then waits in
/// WaitWhileChildHolds until the parent lets go (Release or the end of the
/// object), ends, or ten minutes have passed.
class HeldByChild {
  public:
    /// Starts `test` with `variables` and the folder of the signals, and
    /// waits up to half a minute for its answer.
    HeldByChild(const std::string& test, std::vector<std::string> variables);
    ~HeldByChild();
    HeldByChild(const HeldByChild&) = delete;
    HeldByChild& operator=(const HeldByChild&) = delete;

    /// Whether the child said that it holds, and has not been let go.
    bool Holds() const { return pid_ > 0 && holds_; }
    /// Why the child could not take it ("" when it did, or never answered).
    const std::string& Failure() const { return failure_; }
    /// Lets the child go and waits for it to end.
    void Release();

    /// In the child: whether it was started by a HeldByChild.
    static bool InChild();
    /// In the child: it holds; the parent goes on.
    static void ChildHolds();
    /// In the child: it could not take it, for `reason`.
    static void ChildFailed(const std::string& reason);
    /// In the child: waits until the parent lets go or ends (at most ten
    /// minutes), or, when `enough` is given, until it says so once the
    /// parent has gone on from its HeldByChild (so that what `enough` looks
    /// at in the parent happens after that).
    static void WaitWhileChildHolds(const std::function<bool()>& enough = {});

  private:
    std::filesystem::path signals_;
    pid_t pid_ = -1;
    bool holds_ = false;
    std::string failure_;
};

}  // namespace tavo::test
