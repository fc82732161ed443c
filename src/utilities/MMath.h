#pragma once

#include <string>

#include "vb/Decimal.h"
#include "vb/Variant.h"

/// Numbers between the user's regional settings, SQL text and files (always a
/// "." decimal point) and feed fields (implied decimals, trailing minus).
/// Errors are the run time's: conversion (13) and overflow (6) raise
/// vb::RuntimeError where noted.
namespace tavo::MMath {

/// `value` as the run time's standard conversion writes it (up to 15 significant
/// digits, no group separators), with "." as the decimal point whatever the
/// regional settings.
std::string NumberToInvariantText(double value);

/// The number in a feed field. With `impliedDecimals` n > 0 the last n digits
/// are the fraction ("12345" with 2 is 123.45); a trailing or a leading "-" makes
/// it negative; text that is empty, shorter than n or not numeric gives 0, and
/// numeric text with a decimal point or group separators of its own raises 13.
/// With n <= 0 the text carries its own "." decimal point ("12.5-" is -12.5);
/// surrounding blanks are ignored and text that does not convert raises 13.
double ParseImpliedDecimal(const std::string& text, long impliedDecimals);

/// A number, or text that reads as a number, as text with the regional decimal
/// separator replaced by "."; any other value, and every value while the
/// separator is ".", comes back unchanged.
vb::Variant NormalizeDecimalSeparator(const vb::Variant& value);

/// `value` rounded to `decimals` places with halves upward (2.675 -> 2.68,
/// -2.5 -> -2); the product value x 10^decimals goes through 15 significant
/// digits first. Raises 6 when that product is outside the decimal range.
vb::Decimal RoundHalfUp(double value, long decimals);

/// `value` cut to `decimals` places toward minus infinity (-1.234 -> -1.24), the
/// product going through 15 significant digits as in `RoundHalfUp`. Raises 6 as
/// `RoundHalfUp` does.
vb::Decimal TruncateDecimals(double value, long decimals);

}  // namespace tavo::MMath
