#pragma once

#include <string>

namespace tavo {

/// A processing engine of a run ("TAVOACCT.TAVOACCT", "TAVOBILL.TAVOBILL"):
/// configured through named text properties, then started once.
class IProcessingEngine {
  public:
    virtual ~IProcessingEngine() = default;

    /// Sets the property `name` to `value`. Raises vb::RuntimeError when the
    /// engine refuses it.
    virtual void Let(const std::string& name, const std::string& value) = 0;
    /// Runs the engine to its end and gives its result: 16 failure, 8
    /// warnings, 4 (bill engine) rate codes not found, any other value
    /// success. Raises vb::RuntimeError when the engine fails to answer.
    virtual long Execute() = 0;
};

}  // namespace tavo
