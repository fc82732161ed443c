#include "testsupport/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace tavo::test {
namespace {

std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

void RemoveRoot() {
    std::error_code ec;
    if (!Root().empty() && std::getenv("TAVO_KEEP_TEST_ROOT") == nullptr)
        std::filesystem::remove_all(Root(), ec);
}

std::filesystem::path MakeUnique(const std::filesystem::path& parent, const char* stem) {
    std::string pattern = (parent / (std::string(stem) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    return pattern;
}

}  // namespace

const std::filesystem::path& TestRoot() {
    if (Root().empty()) IsolateEnvironment();
    return Root();
}

void IsolateEnvironment() {
    if (!Root().empty()) return;
    // A test process started by another test keeps its root inside its
    // parent's, so the parent's removal at exit takes it too, even when the
    // child was killed and never reached its own.
    const char* parent = std::getenv("TAVO_TEST_ROOT");
    std::error_code ec;
    if (parent != nullptr && *parent != '\0' && std::filesystem::is_directory(parent, ec))
        Root() = MakeUnique(parent, "child-");
    else
        Root() = MakeUnique(std::filesystem::temp_directory_path(), "tavo-test-");
    setenv("TAVO_TEST_ROOT", Root().c_str(), 1);
    std::filesystem::create_directories(Root() / "machine");
    std::filesystem::create_directories(Root() / "config");
    std::filesystem::create_directories(Root() / "data");
    std::filesystem::create_directories(Root() / "cache");
    // The child of a two-process test started with SharedStores keeps the
    // machine and user hives of its parent.
    const int ownStores = std::getenv("TAVO_TEST_SHARED_STORES") == nullptr ? 1 : 0;
    setenv("TAVO_MACHINE_DIR", (Root() / "machine").c_str(), ownStores);
    setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), ownStores);
    setenv("XDG_DATA_HOME", (Root() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Root() / "cache").c_str(), 1);
    // Qt keeps its runtime files (and without this variable makes
    // "/tmp/runtime-<user>") in a private folder of the test's own.
    std::filesystem::create_directories(Root() / "runtime");
    std::filesystem::permissions(Root() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (Root() / "runtime").c_str(), 1);
    // Tests that write user data sources must not reach the developer's own
    // odbc.ini; a test environment that names one (scripts/test-env) keeps it.
    setenv("ODBCINI", (Root() / "odbc.ini").c_str(), /*overwrite=*/0);
    std::atexit(RemoveRoot);
}

TempDir::TempDir() { path_ = MakeUnique(TestRoot(), "dir-"); }

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(folder, ec))
        names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavo::test
