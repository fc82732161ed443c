#pragma once

#include <sys/types.h>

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

}  // namespace tavo::test
