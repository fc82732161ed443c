#pragma once

#include <cstdint>
#include <string>

#include "Field.h"
#include "vb/Variant.h"

namespace tavo::ado {

/// Directions of a parameter. Statements with "?" markers bind input
/// parameters only; a stored-procedure call binds every direction.
enum ParameterDirectionEnum : int {
    adParamUnknown = 0,
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

/// Attributes of a parameter (flags).
enum ParameterAttributesEnum : long {
    adParamSigned = 16,
    adParamNullable = 64,
    adParamLong = 128,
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
    /// adParamNullable and the other flags, as parameter discovery reports them.
    long Attributes() const { return attributes_; }
    void Attributes(long attributes) { attributes_ = attributes; }
    uint8_t Precision() const { return precision_; }
    void Precision(uint8_t precision) { precision_ = precision; }
    uint8_t NumericScale() const { return numericScale_; }
    void NumericScale(uint8_t scale) { numericScale_ = scale; }

  private:
    std::string name_;
    DataTypeEnum type_ = adVarChar;
    ParameterDirectionEnum direction_ = adParamInput;
    long size_ = 0;
    vb::Variant value_;
    long attributes_ = 0;
    uint8_t precision_ = 0;
    uint8_t numericScale_ = 0;
};

}  // namespace tavo::ado
