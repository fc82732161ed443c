#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace tavo::ado {
class Connection;
class FakeProvider;
}

namespace tavo::test {

/// Points the machine hive and the user hive at fresh folders for the life of
/// the object, so tests in one process never see each other's registry.
class ScopedHives {
  public:
    ScopedHives();
    ~ScopedHives();
    ScopedHives(const ScopedHives&) = delete;
    ScopedHives& operator=(const ScopedHives&) = delete;

  private:
    TempDir dir_;
    std::string oldMachine_;
    std::string oldConfig_;
};

/// Makes `folder` the current folder for the life of the object.
class ScopedCurrentDir {
  public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

  private:
    std::filesystem::path old_;
};

/// Creates the four configuration tables (with the initial configuration row
/// when `withConfigRow`) and the calendar table, each name after `prefix`.
void CreateConfigTables(ado::Connection& conn, bool withConfigRow = true,
                        const std::string& prefix = "");

/// The first column of the first row of a query as text ("" for no row or Null).
std::string QueryText(ado::Connection& conn, const std::string& sql);
/// The first column of a query's rows as text.
long QueryCount(ado::Connection& conn, const std::string& sql);

}  // namespace tavo::test

namespace tavo::test {

/// The shipped defaults file (product/Admin/Defaults/TAVOConfigOptions.txt).
std::filesystem::path ShippedDefaultsFile();

/// An administration folder "<temp>/<name>" made the current folder, with
/// `defaults` as its Defaults/TAVOConfigOptions.txt (none when empty).
class AdminFolder {
  public:
    explicit AdminFolder(const std::string& defaults, const std::string& name = "Admin");
    const std::filesystem::path& Path() const { return admin_; }

  private:
    TempDir root_;
    std::filesystem::path admin_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
};

/// A recording provider registered under the data source `dsn` that answers
/// a configuration row ("1" in every fixed column, the last reporting date
/// 2199-12-31) and no option rows, so the writes of a settings object on
/// "DSN=<dsn>" can be watched in order. Unregister it with
/// ado::FakeProvider::Register(dsn, nullptr).
std::shared_ptr<ado::FakeProvider> RegisterFakeConfig(const std::string& dsn);
/// The names of the settings that the statements write, in order (a column of
/// TAVOConfig or an option row's name).
std::vector<std::string> WrittenSettingNames(const std::vector<std::string>& statements);

}  // namespace tavo::test
