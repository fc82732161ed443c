#pragma once

#include <cstddef>
#include <vector>

#include "IProvider.h"

namespace tavo::ado {

/// A cursor over rows already in memory: the results of the fake provider and
/// the rows an asynchronous execution fetched on its worker. Private to the layer.
class MemoryCursor : public IProviderCursor {
  public:
    /// Rows of values, one per field (missing values read as Null).
    MemoryCursor(std::vector<FieldInfo> fields, const std::vector<Row>& rows);
    /// Rows already stored with one value per field.
    MemoryCursor(std::vector<FieldInfo> fields, RowStore rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    const std::vector<FieldInfo>& Fields() const override { return fields_; }
    bool Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) override;

  private:
    std::vector<FieldInfo> fields_;
    RowStore rows_;
    std::size_t next_ = 0;
};

}  // namespace tavo::ado
