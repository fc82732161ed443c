/*
 * Times nested blocks on a stack whose last element is the one that pausing, closing and the
 * queries act on.
 */
#include "utilities/CProfiler.h"

#include "host/Host.h"

namespace tavo {

void CProfiler::StartBlock(const std::string& psDesc) {
    blocks_.push_back(Block{psDesc, host::Milliseconds(), 0, -1});
}

double CProfiler::EndBlock(const std::string& /*psDesc*/) {
    if (blocks_.empty()) return 0;
    // Ends an open pause first, since elapsed is taken from the start this moves.
    UnPauseBlock();
    const double elapsed = host::Milliseconds() - blocks_.back().start;
    blocks_.pop_back();
    if (!blocks_.empty()) blocks_.back().innerTotal += elapsed;
    return elapsed;
}

void CProfiler::PauseBlock() {
    // A second pause keeps the first stamp.
    if (!blocks_.empty() && blocks_.back().pausedAt < 0)
        blocks_.back().pausedAt = host::Milliseconds();
}

void CProfiler::UnPauseBlock() {
    if (blocks_.empty() || blocks_.back().pausedAt < 0) return;
    Block& b = blocks_.back();
    // Started at 100, paused at 150, resumed at 180: start becomes 130, and closing at 200 gives
    // 70.
    b.start += host::Milliseconds() - b.pausedAt;  // the pause no longer counts
    b.pausedAt = -1;
}

std::string CProfiler::CurrentBlock() const {
    return blocks_.empty() ? std::string() : blocks_.back().description;
}

double CProfiler::InnerTotal() const {
    return blocks_.empty() ? 0 : blocks_.back().innerTotal;
}

}  // namespace tavo
