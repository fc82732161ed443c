#pragma once

#include <string>
#include <vector>

namespace tavo {

/// A stack of timed blocks for measuring nested work by hand, on the host's
/// millisecond clock. Closing a block adds its time (pauses excluded) to the
/// total of the block that encloses it.
class CProfiler {
public:
    /// Opens a block inside the current one.
    void StartBlock(const std::string& psDesc);
    /// Closes the innermost block (`psDesc` names it for the reader of the code)
    /// and returns its milliseconds without its pauses; 0 when none is open.
    double EndBlock(const std::string& psDesc);
    /// Stamps the start of a pause of the innermost block.
    void PauseBlock();
    /// Ends the pause: its time does not count for the innermost block.
    void UnPauseBlock();

    /// Number of open blocks.
    long OpenBlocks() const { return static_cast<long>(blocks_.size()); }
    /// Description of the innermost open block; "" when none is open.
    std::string CurrentBlock() const;
    /// Milliseconds of the closed blocks directly inside the innermost open one.
    double InnerTotal() const;

private:
    struct Block {
        std::string description;
        double start = 0;
        double innerTotal = 0;
        double pausedAt = -1;  // -1 when not paused
    };
    std::vector<Block> blocks_;
};

}  // namespace tavo
