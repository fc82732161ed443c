#pragma once

#include <cstdint>
#include <string>

namespace tavo::MGroupTreeKeys {

/// Node types of the group tree, the number a key's first character stands for.
enum ENodeType : int {
    NodeNone = 0,
    NodeGroup = 1,          ///< "G": the root and every group
    NodeUser = 2,           ///< "U"
    NodeReport = 3,         ///< "R"
    NodeClient = 4,         ///< "C": an allowed account-code prefix, "All Clients" included
    NodeNoClients = 5,      ///< "c": the placeholder "None"
    NodeAllReports = 6,     ///< "r": the placeholder "All Reports"
    NodeClientsFolder = 7,  ///< "Z": "Clients Allowed"
    NodeReportsFolder = 9,  ///< "X": "Reports Allowed"
};

inline constexpr const char* RootKey = "GROOT    N";
inline constexpr const char* UnknownNodeTypeText = "Internal Error: Unknown node type";
inline constexpr const char* UnknownGroupNodeTypeText = "Unknown node type in GetNodeGroupID";

/// The text made exactly `width` characters long: blanks added on the right,
/// or cut to its first `width` characters.
std::string PadID(const std::string& text, std::size_t width);

/// "G" + group id padded to 8 + "Y" for an Administrator group, else "N".
std::string MakeGroupKey(const std::string& groupId, bool admin);
/// "U" + user id padded to 8 + "G" + group id padded to 8.
std::string MakeUserKey(const std::string& userId, const std::string& groupId);
/// "R" + report id as decimal text padded to 8 + "G" + group id padded to 8.
std::string MakeReportKey(int32_t reportId, const std::string& groupId);
/// "C" + account code padded to 128 + "G" + group id padded to 8.
std::string MakeClientKey(const std::string& accountCode, const std::string& groupId);
/// The keys of the folders and placeholders: the type's character + suffix.
std::string ReportsFolderKey(const std::string& suffix);
std::string AllReportsKey(const std::string& suffix);
std::string ClientsFolderKey(const std::string& suffix);
std::string NoClientsKey(const std::string& suffix);

/// The type of a key by its first character (case counts); NodeNone for any
/// other character (the window then shows UnknownNodeTypeText).
ENodeType GetNodeType(const std::string& key);
/// A client key's 128 characters from position 2, any other key's 8; the
/// blanks that fill them kept.
std::string GetNodeID(const std::string& key);
/// The group id a key carries (blanks kept): "Root" for the root, the 8
/// characters from position 2 of a group key, from position 11 of a user or
/// report key, from position 131 of a client key; "" for any other type.
std::string GetNodeGroupID(const std::string& key);
/// Whether a group key is an Administrator group's (its 10th character "Y").
bool IsAdminGroupKey(const std::string& key);

}  // namespace tavo::MGroupTreeKeys
