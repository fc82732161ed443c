#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The rows of a display order window: each member with its key, text, name,
/// description and the sequence text shown. Every fill numbers the rows 1..n;
/// a move exchanges two neighbouring rows and their numbers, so the numbering
/// stays 1..n from the top.
class CSequenceList {
  public:
    struct Row {
        std::string Key;
        std::string Text;
        std::string Name;
        std::string Description;
        std::string Sequence;
    };

    /// Takes the rows in the order given and renumbers them 1..n.
    void Fill(std::vector<Row> rows);
    /// Sets each row's sequence text to its position (1, 2, ... n).
    void Renumber();
    /// Moves row `index` (from 0) one place up or down. Returns the row where
    /// the moved row now is, or -1 when nothing moves (no such row, the top
    /// row up, the bottom row down).
    long MoveUp(long index) { return Move(index, -1); }
    long MoveDown(long index) { return Move(index, +1); }

    const std::vector<Row>& Rows() const { return rows_; }

  private:
    long Move(long index, long step);

    std::vector<Row> rows_;
};

}  // namespace tavo
