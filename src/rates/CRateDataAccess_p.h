#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

/// Reading rows and building list arrays, shared by the rate model's classes.
namespace tavo::rates_detail {

/// A column's value with NULL turned into the empty value of its type.
inline vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}
/// A column's value as text (NULL as the empty value of its type).
inline std::string TextOf(ado::Recordset& rs, const char* name) {
    return vb::CStr(Value(rs, name));
}
inline std::string Trimmed(ado::Recordset& rs, const char* name) {
    return vb::Trim(TextOf(rs, name));
}
inline bool IsBlank(const std::string& text) {
    return vb::Trim(text).empty();
}

/// A list grown row by row: a text array (column, row) from 1, or with one
/// column given as 0 a one-dimensional array from 1. A list without rows is
/// handed out as Empty (an erased array).
class ListBuilder {
  public:
    explicit ListBuilder(long columns)
        : columns_(columns),
          array_(columns == 0 ? vb::VariantArray({{1, 0}})
                              : vb::VariantArray({{1, columns}, {1, 0}})) {}

    /// Adds a row and returns its number.
    long AddRow() {
        array_.RedimPreserve(++count_);
        return count_;
    }
    /// The cell of column `column` of row `row`.
    vb::Variant& At(long column, long row) {
        return columns_ == 0 ? array_.At(row) : array_.At(column, row);
    }
    long Count() const { return count_; }
    /// Hands the list out: `ListRet` gets it and `ListCntRet` its count.
    void Deliver(vb::Variant& ListRet, long& ListCntRet) {
        ListCntRet = count_;
        ListRet = count_ == 0 ? vb::Variant() : vb::Variant(std::move(array_));
    }

  private:
    long columns_;
    vb::VariantArray array_;
    long count_ = 0;
};

}  // namespace tavo::rates_detail
