#pragma once

#include <filesystem>

#include "vb/RuntimeError.h"

namespace tavo::test {

/// The run-time error `f` raises; Number 0 when it raises none.
template <typename F>
vb::RuntimeError Raised(F f) {
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e;
    }
    return vb::RuntimeError(0, "");
}

/// Makes `folder` the current folder for the object's life.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace tavo::test
