/*
 * Computes the heights of the expanded window from its current ones, without touching any widget.
 */
#include "datasources/CConnectionInfoLayout.h"

namespace tavo {

CConnectionInfoLayout::Heights CConnectionInfoLayout::Expanded(int frameTop, int frameHeight,
                                                               int okTop, int okHeight,
                                                               int windowHeight, int boxTop,
                                                               int boxHeight) {
    const int gapAboveOk = okTop - (frameTop + frameHeight);
    const int gapBelowOk = windowHeight - (okTop + okHeight);
    const int excess = (boxTop + boxHeight) - (frameTop + frameHeight);
    Heights expanded;
    expanded.frameHeight = boxTop + boxHeight + excess;
    // With frame top 10, new frame height 240 and a gap of 10, the button moves to 260; with
    // height 30 and 10 below it, the window becomes 300.
    expanded.okTop = frameTop + expanded.frameHeight + gapAboveOk;
    expanded.windowHeight = expanded.okTop + okHeight + gapBelowOk;
    return expanded;
}

}  // namespace tavo
