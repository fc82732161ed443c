#pragma once

#include <stdexcept>
#include <string>

namespace tavo::vb {

/// Run-time error numbers of the VB run time that the library raises itself.
enum ErrNumber : long {
    ErrInvalidProcedureCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscriptOutOfRange = 9,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrInvalidPatternString = 93,
    ErrObjectRequired = 424,
    ErrDuplicateKey = 457,
};

/// The library's run-time error: a number, a description and a source, as the
/// VB `Err` object carries them. The `ado` layer's error derives from it, so one
/// catch turns any run-time error into the library's "Err#" text.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(long number, std::string description, std::string source = {})
        : std::runtime_error(description),
          Number(number),
          Description(std::move(description)),
          Source(std::move(source)) {}

    long Number;
    std::string Description;
    std::string Source;
};

}  // namespace tavo::vb
