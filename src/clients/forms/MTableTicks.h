#pragma once

#include <array>
#include <vector>

/// The table boxes of the chargeback table window: which table each box
/// stands for, the leader boxes ("Client", "Rate") that tick or untick their
/// dependents, and the ticked tables in their fixed order.
namespace tavo::MTableTicks {

inline constexpr std::size_t BoxCount = 8;
/// The table ids of the boxes, in their order: client, budget, contact,
/// contact number, rate, rate group, rate to rate group, rate shift.
inline constexpr std::array<long, BoxCount> TableIds = {7, 8, 9, 10, 24, 25, 27, 28};

/// The boxes after a click on box `clicked` left it in state `ticked`: a
/// leader gives its three dependents its state; any other box changes alone.
std::array<bool, BoxCount> AfterClick(std::array<bool, BoxCount> boxes, std::size_t clicked,
                                      bool ticked);

/// The ids of the ticked boxes, in the order of TableIds.
std::vector<long> SelectedTableIds(const std::array<bool, BoxCount>& boxes);

}  // namespace tavo::MTableTicks
