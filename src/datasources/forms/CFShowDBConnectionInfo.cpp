/*
 * Hands the texts of a database connection to the information window, one setter for each text.
 * Each setter gets the window through Loaded(), so the first one called brings it up and the order
 * of the calls does not matter. When Loaded() gives no window the text is dropped without an
 * error.
 */
#include "datasources/forms/CFShowDBConnectionInfo.h"

namespace tavo {

void CFShowDBConnectionInfo::InfoConnectionString(const std::string& text) {
    if (auto* window = Loaded()) window->InfoConnectionString(text);
}

void CFShowDBConnectionInfo::InfoConnectionType(const std::string& text) {
    if (auto* window = Loaded()) window->InfoConnectionType(text);
}

void CFShowDBConnectionInfo::InfoDataSourceName(const std::string& text) {
    if (auto* window = Loaded()) window->InfoDataSourceName(text);
}

void CFShowDBConnectionInfo::InfoDatabaseFile(const std::string& text) {
    if (auto* window = Loaded()) window->InfoDatabaseFile(text);
}

void CFShowDBConnectionInfo::InfoDriver(const std::string& text) {
    if (auto* window = Loaded()) window->InfoDriver(text);
}

void CFShowDBConnectionInfo::InfoParameters(const std::string& text) {
    if (auto* window = Loaded()) window->InfoParameters(text);
}

void CFShowDBConnectionInfo::InfoPassword(const std::string& text) {
    if (auto* window = Loaded()) window->InfoPassword(text);
}

void CFShowDBConnectionInfo::InfoUserId(const std::string& text) {
    if (auto* window = Loaded()) window->InfoUserId(text);
}

}  // namespace tavo
