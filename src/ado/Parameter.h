#pragma once

#include <string>

#include "Field.h"
#include "vb/Variant.h"

namespace tavo::ado {

/// Directions of a parameter; the layer binds input parameters only.
enum ParameterDirectionEnum : int {
    adParamInput = 1,
};

/// One bound parameter ("?" marker) of a Command. Its type decides how the
/// value is sent: adInteger/adSmallInt/adBigInt as integers, adDouble/adSingle
/// as doubles, adDecimal/adNumeric as exact text, adDBTimeStamp/adDate/adDBDate
/// as timestamps, adBoolean as a bit, the text types as text of at most `Size`
/// characters (0: as long as the longest value). A Null value is sent as SQL
/// NULL of the declared type.
class Parameter {
  public:
    Parameter() = default;
    Parameter(std::string name, DataTypeEnum type, ParameterDirectionEnum direction = adParamInput,
              long size = 0, vb::Variant value = {})
        : name_(std::move(name)),
          type_(type),
          direction_(direction),
          size_(size),
          value_(std::move(value)) {}

    const std::string& Name() const { return name_; }
    DataTypeEnum Type() const { return type_; }
    ParameterDirectionEnum Direction() const { return direction_; }
    long Size() const { return size_; }
    const vb::Variant& Value() const { return value_; }
    void Value(vb::Variant value) { value_ = std::move(value); }

  private:
    std::string name_;
    DataTypeEnum type_ = adVarChar;
    ParameterDirectionEnum direction_ = adParamInput;
    long size_ = 0;
    vb::Variant value_;
};

}  // namespace tavo::ado
