#pragma once

#include <memory>
#include <string>

#include "processing/IComponentProgram.h"
#include "processing/IProcessingEngine.h"
#include "processing/ITextFileSort.h"

namespace tavo {

/// A processing engine that is a registered program: each property let is a
/// `let` request, `Execute` a `call` whose answer is the whole-number result.
class CEngineProgram : public IProcessingEngine {
  public:
    CEngineProgram(std::string progId, std::unique_ptr<IComponentProgram> program);

    void Let(const std::string& name, const std::string& value) override;
    /// Raises vb::RuntimeError 13 when the answer is not a whole number.
    long Execute() override;

  private:
    std::string progId_;
    std::unique_ptr<IComponentProgram> program_;
};

/// The sort of a run as a registered program: the two file names are `let`
/// requests, `Sort` a call answered "True" or "False", `LastErrorMessage` a
/// call answered with the text.
class CSortProgram : public ITextFileSort {
  public:
    CSortProgram(std::string progId, std::unique_ptr<IComponentProgram> program);

    void InputFilename(const std::string& name) override;
    void OutputFileName(const std::string& name) override;
    /// Raises vb::RuntimeError 13 when the answer is neither "True" nor "False".
    bool Sort() override;
    std::string LastErrorMessage() override;

  private:
    std::string progId_;
    std::unique_ptr<IComponentProgram> program_;
};

}  // namespace tavo
