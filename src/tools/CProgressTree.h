#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The two-level tree of progress lines of the initialisation and upgrade
/// windows: a message that starts a new group is a top-level line, any other
/// message a detail line under the latest group line. An error detail line is
/// red and so is its group line; an error group line is the only one
/// coloured. A detail message before any group line becomes a top-level line
/// of its own (not a group for the details after it).
class CProgressTree {
  public:
    struct Line {
        std::string text;
        bool red = false;
        std::vector<Line> details;
    };
    /// Where a line went: its top-level index, and its detail index (-1 for a
    /// top-level line).
    struct Place {
        int top = -1;
        int detail = -1;
    };

    void Clear();
    /// Adds one progress message and returns where it went.
    Place Add(const std::string& text, bool startNewGroup, bool isError);

    const std::vector<Line>& Lines() const { return lines_; }
    /// The top-level index of the current group line; -1 when there is none.
    int CurrentGroup() const { return group_; }

  private:
    std::vector<Line> lines_;
    int group_ = -1;
};

}  // namespace tavo
