#pragma once

#include <cctype>
#include <string>

/// Small text rules the archive classes share.
namespace tavo::MArchiveText {

/// Without the blanks at both ends.
inline std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A number of loads: "1 load", "2 loads", "0 loads"; a `kind` stands
/// between ("1 Summary load").
inline std::string Loads(long long count, const std::string& kind = "") {
    return std::to_string(count) + " " + (kind.empty() ? "" : kind + " ") +
           (count == 1 ? "load" : "loads");
}

/// The letters a to z upper-cased.
inline std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

/// The source-location filter of the load lists: the filter trimmed; with a
/// leading "..." it matches the end of a location, otherwise the whole of it
/// (case-sensitive). An empty filter matches every location.
class LocationFilter {
  public:
    explicit LocationFilter(const std::string& filter) : text_(Trim(filter)) {
        active_ = !text_.empty();
        if (text_.compare(0, 3, "...") == 0) {
            text_.erase(0, 3);
            matchEnd_ = true;
        }
    }
    bool Passes(const std::string& location) const {
        if (!active_) return true;
        return matchEnd_ ? EndsWith(location, text_) : location == text_;
    }

  private:
    std::string text_;
    bool active_ = false;
    bool matchEnd_ = false;
};

}  // namespace tavo::MArchiveText
