#pragma once

#include <string>

namespace tavo::ado {
class Errors;
}

namespace tavo {

/// Formats the provider errors of an ADO Errors collection as the library's
/// error blocks. Holds a reference to the collection (it does not own it), so it
/// is made per use while the collection's connection lives.
class CAdoErrors {
  public:
    /// The collection held, or nullptr.
    const ado::Errors* Errors() const { return errors_; }
    void SetErrors(const ado::Errors* errors) { errors_ = errors; }

    /// The collection's Count; 0 when none is held.
    long Count() const;

    /// For each entry whose NativeError is not 0, in collection order: CR LF,
    /// then "DB Error #" + n + ":", "   ADO Error   #" + Number,
    /// "   Description  " + Description and "   Source       " + Source, each
    /// followed by CR LF; n counts the listed entries from 1. "" when no
    /// collection is held or no entry is listed.
    std::string ErrorString() const;

  private:
    const ado::Errors* errors_ = nullptr;
};

}  // namespace tavo
