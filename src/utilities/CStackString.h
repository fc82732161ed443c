#pragma once

#include <string>
#include <vector>

namespace tavo {

/// A stack of texts.
class CStackString {
public:
    /// Pops until the stack is empty.
    void Clear() { items_.clear(); }
    long Count() const { return static_cast<long>(items_.size()); }
    /// Puts `value` on top.
    void Push(const std::string& value) { items_.push_back(value); }
    /// Removes the top text and returns it. On an empty stack raises
    /// vb::RuntimeError 9 (callers test `Count` first).
    std::string Pop();
    /// The top text, left on the stack; raises as `Pop` does.
    std::string Peek() const;

private:
    std::vector<std::string> items_;  // the last is the top
};

}  // namespace tavo
