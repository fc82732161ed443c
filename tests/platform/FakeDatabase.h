#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"

namespace tavo::test {

/// An open connection on a recording fake provider that reports `dbmsName` as
/// its "DBMS Name", for the products that do not run here.
struct FakeDatabase {
    explicit FakeDatabase(const std::string& dbmsName,
                          const std::string& connectionString = "DSN=FakeDsn")
        : fake(std::make_shared<ado::FakeProvider>(dbmsName)),
          conn(std::make_shared<ado::Connection>()) {
        conn->OpenWithProvider(fake, connectionString);
    }

    std::vector<std::string> Statements() const { return fake->Statements(); }

    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
};

}  // namespace tavo::test
