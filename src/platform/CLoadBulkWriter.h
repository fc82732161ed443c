#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ado/Field.h"
#include "platform/IDBBulkLoad.h"
#include "platform/IDBInfo.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// One column of a bulk-loaded table: name, ADO type, size in characters for
/// text (-1 for the others).
struct BulkColumn {
    const char* Name;
    ado::DataTypeEnum Type;
    long Size;
};

/// The bulk path of the usage-row classes: one loader per load, kept open
/// across the rows of that load.
///
/// - The loader is chosen by the database product: SQL Server, Oracle and DB2
///   have loaders of their own (on connections of their own), every other
///   product the ADO loader on the caller's connection, inside the caller's
///   transaction. A loader that cannot be initialised is replaced by the ADO
///   loader once.
/// - The product loaders get the table's registered name (they set the schema
///   themselves); the ADO loader, which works on the caller's connection, the
///   prefixed name.
/// - A row for another load while a loader is open finishes that loader
///   first; a failure of that finish fails the row.
/// - After a failed call, or once a load was finished, further rows of that
///   load are refused with a text.
class CLoadBulkWriter {
  public:
    /// Makes a loader for a product (`Fallback` asks for the ADO loader).
    using LoaderFactory = std::function<std::unique_ptr<IDBBulkLoad>(EDBType Type, bool Fallback)>;

    /// `Table`: the registered name; `PrefixedTable`: as used in statements.
    /// `ProductLoaders`: the product types that have a loader of their own.
    CLoadBulkWriter(std::string Table, std::string PrefixedTable, std::vector<BulkColumn> Columns,
                    std::vector<EDBType> ProductLoaders = {EDBType_SQLServer, EDBType_Oracle,
                                                           EDBType_DB2});
    ~CLoadBulkWriter();
    CLoadBulkWriter(const CLoadBulkWriter&) = delete;
    CLoadBulkWriter& operator=(const CLoadBulkWriter&) = delete;

    /// Tests lend a factory of their own; the default one makes the real loaders.
    void SetLoaderFactory(LoaderFactory Factory) { factory_ = std::move(Factory); }
    /// The prefixed name changes when the configuration is lent later.
    void SetPrefixedTable(std::string PrefixedTable) { prefixedTable_ = std::move(PrefixedTable); }
    /// The reason of the last failure.
    const std::string& LastErrorMessage() const { return lastError_; }
    /// True while a loader is open.
    bool IsOpen() const { return loader_ != nullptr; }

    /// Adds one row of load `LoadTrackingUID` (typed values in column order;
    /// texts need to stay valid only for the call). A value the loader
    /// refuses fails the row and the load's later rows.
    bool AddRow(const std::shared_ptr<ado::Connection>& Conn, EDBType Type, int32_t LoadTrackingUID,
                std::span<const TBulkValue> Values);
    /// Finishes and releases the open loader. False with an empty text when
    /// none is open; False with the loader's text when its finish fails.
    bool Finish();

  private:
    bool Open(const std::shared_ptr<ado::Connection>& conn, EDBType type);
    bool Fail(const std::string& text);

    std::string table_, prefixedTable_;
    std::vector<BulkColumn> columns_;
    std::vector<EDBType> productLoaders_;
    LoaderFactory factory_;
    std::unique_ptr<IDBBulkLoad> loader_;
    bool loaderIsAdo_ = false;
    /// The load of the current (or last) loader, and whether its rows are refused.
    int32_t uid_ = -1;
    bool closed_ = false;
    std::string closedReason_;
    std::string lastError_;
};

}  // namespace tavo
