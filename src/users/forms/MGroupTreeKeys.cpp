/*
 * Builds and takes apart the text keys of the group tree's nodes. A key starts with one character
 * for its type, followed by fields padded to a fixed width, so the readers cut ids out by position
 * and need no separator. The Make functions and the GetNode functions share this layout: a changed
 * width or order in one moves the positions used in the other.
 */
#include "users/forms/MGroupTreeKeys.h"

namespace tavo::MGroupTreeKeys {

namespace {

constexpr std::size_t IdWidth = 8;
constexpr std::size_t CodeWidth = 128;

// Positions count from 1. A key too short to reach the position gives "", where substr alone would
// throw.
std::string Middle(const std::string& key, std::size_t position, std::size_t length) {
    return position - 1 < key.size() ? key.substr(position - 1, length) : std::string();
}

}  // namespace

std::string PadID(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

// Group "SALES" with admin set gives "GSALES   Y": the flag is the 10th character, which
// IsAdminGroupKey reads as key[9].
std::string MakeGroupKey(const std::string& groupId, bool admin) {
    return "G" + PadID(groupId, IdWidth) + (admin ? "Y" : "N");
}

std::string MakeUserKey(const std::string& userId, const std::string& groupId) {
    return "U" + PadID(userId, IdWidth) + "G" + PadID(groupId, IdWidth);
}

std::string MakeReportKey(int32_t reportId, const std::string& groupId) {
    return "R" + PadID(std::to_string(reportId), IdWidth) + "G" + PadID(groupId, IdWidth);
}

std::string MakeClientKey(const std::string& accountCode, const std::string& groupId) {
    return "C" + PadID(accountCode, CodeWidth) + "G" + PadID(groupId, IdWidth);
}

std::string ReportsFolderKey(const std::string& suffix) { return "X" + suffix; }
std::string AllReportsKey(const std::string& suffix) { return "r" + suffix; }
std::string ClientsFolderKey(const std::string& suffix) { return "Z" + suffix; }
std::string NoClientsKey(const std::string& suffix) { return "c" + suffix; }

ENodeType GetNodeType(const std::string& key) {
    switch (key.empty() ? '\0' : key[0]) {
        case 'G': return NodeGroup;
        case 'U': return NodeUser;
        case 'R': return NodeReport;
        case 'C': return NodeClient;
        case 'c': return NodeNoClients;
        case 'r': return NodeAllReports;
        case 'Z': return NodeClientsFolder;
        case 'X': return NodeReportsFolder;
        default: return NodeNone;
    }
}

std::string GetNodeID(const std::string& key) {
    return Middle(key, 2, GetNodeType(key) == NodeClient ? CodeWidth : IdWidth);
}

std::string GetNodeGroupID(const std::string& key) {
    switch (GetNodeType(key)) {
        case NodeGroup: return key == RootKey ? "Root" : Middle(key, 2, IdWidth);
        case NodeUser:
        // One type character, 8 for the id and the "G" fill positions 1 to 10, so the group id
        // starts at 11. A client key has 128 in place of 8, which gives 131.
        case NodeReport: return Middle(key, 11, IdWidth);
        case NodeClient: return Middle(key, 131, IdWidth);
        default: return "";
    }
}

bool IsAdminGroupKey(const std::string& key) {
    return GetNodeType(key) == NodeGroup && key.size() >= 10 && key[9] == 'Y';
}

}  // namespace tavo::MGroupTreeKeys
