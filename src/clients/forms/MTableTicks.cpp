/*
 * Works out which table boxes are ticked after a click and lists the table ids of the ticked ones
 * in box order.
 */
#include "clients/forms/MTableTicks.h"

namespace tavo::MTableTicks {

namespace {
constexpr std::size_t ClientBox = 0;
constexpr std::size_t RateBox = 4;
constexpr std::size_t Dependents = 3;
}  // namespace

std::array<bool, BoxCount> AfterClick(std::array<bool, BoxCount> boxes, std::size_t clicked,
                                      bool ticked) {
    if (clicked >= BoxCount) return boxes;
    boxes[clicked] = ticked;
    // These two carry the three boxes after them: a click on box 4 also sets 5, 6 and 7.
    if (clicked == ClientBox || clicked == RateBox)
        for (std::size_t i = 1; i <= Dependents; ++i) boxes[clicked + i] = ticked;
    return boxes;
}

std::vector<long> SelectedTableIds(const std::array<bool, BoxCount>& boxes) {
    std::vector<long> ids;
    for (std::size_t i = 0; i < BoxCount; ++i)
        if (boxes[i]) ids.push_back(TableIds[i]);
    return ids;
}

}  // namespace tavo::MTableTicks
