#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Field.h"

namespace tavo::ado {

/// The fields of a recordset, by 0-based index or by name (without regard to
/// letter case; the first of equal names wins).
class Fields {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    /// Raises ComError adErrItemNotFound for a bad index or unknown name.
    Field& Item(long index);
    const Field& Item(long index) const;
    Field& Item(const std::string& name);
    const Field& Item(const std::string& name) const;
    Field& operator[](long index) { return Item(index); }
    Field& operator[](const std::string& name) { return Item(name); }
    /// The 0-based index of a name; -1 when absent.
    long IndexOf(const std::string& name) const;

    /// Adds a field to a closed recordset that will be built in memory (ADO
    /// `Fields.Append`); raises adErrObjectOpen when the recordset is open.
    void Append(const std::string& name, DataTypeEnum type, long definedSize = 0,
                uint8_t precision = 0, uint8_t numericScale = 0);

    std::deque<Field>::iterator begin() { return items_.begin(); }
    std::deque<Field>::iterator end() { return items_.end(); }
    std::deque<Field>::const_iterator begin() const { return items_.begin(); }
    std::deque<Field>::const_iterator end() const { return items_.end(); }

  private:
    friend class Recordset;
    explicit Fields(RecordsetData* owner) : owner_(owner) {}
    void Reset(const std::vector<FieldInfo>& infos);

    RecordsetData* owner_;
    std::deque<Field> items_;
};

}  // namespace tavo::ado
