#pragma once

#include <string>

namespace tavo {

/// The default sort key lists of the load list.
inline constexpr const char* kLoadOrderWithDeleted = "DateTimeDeleted+,LoadGroupID-,LoadTrackingID+";
inline constexpr const char* kLoadOrderLive = "LoadGroupID-,LoadTrackingID+";

/// The ORDER BY terms of a load-list sort key list: keys separated by
/// ",", each a key name followed at once by "+" (ascending) or "-"
/// (descending), compared without regard to case; unknown keys add nothing.
/// An empty list, or one none of whose keys is known, gives the
/// terms of the default order (with or without deleted loads shown).
std::string BuildLoadOrderBy(const std::string& SortFieldsSpec, bool ShowDeletedLoads);

/// The name of the folder that holds a file: the text between the last two
/// "\" (or "/" when there is no "\"); a bare file name gives itself.
std::string SourceLocationOf(const std::string& FileName);

}  // namespace tavo
