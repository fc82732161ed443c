/*
 * Builds the address of the help start page once, from the working directory at construction, and
 * passes it with the current context and topic to the host's help viewer at each request. ShowHelp
 * turns a non-zero result and a thrown std::exception alike into false plus a stored text.
 */
#include "utilities/forms/CTavoHelp.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "host/Host.h"

namespace tavo {

CTavoHelp::CTavoHelp() {
    // Touch the help seam first, so that it outlives the shared help object
    // whose release closes the viewer.
    host::HelpService();
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::current_path(ec);
    baseUrl_ = "file://" + (folder / "Help" / "wwhelp.htm").generic_string();
}

CTavoHelp::~CTavoHelp() {
    // An exception leaving a destructor would end the program.
    try {
        host::HelpService().Close();
    } catch (...) {  // closing the viewer is best effort
    }
}

bool CTavoHelp::ShowHelp() {
    lastError_.clear();
    int result = 0;
    try {
        result = host::HelpService().Show(baseUrl_, context_, topic_);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
    if (result == 0) return true;
    lastError_ = FailureText(result, baseUrl_, context_, topic_);
    return false;
}

std::string CTavoHelp::FailureText(int result, const std::string& baseUrl,
                                   const std::string& context, const std::string& topic) {
    const std::string missing =
        result == host::ShellNoAssociation
            ? "no web browser is installed to show the help pages (install one, or name it "
              "in BROWSER)."
            : "";
    return FailureText(missing, baseUrl, context, topic);
}

std::string CTavoHelp::FailureText(const std::string& reason, const std::string& baseUrl,
                                   const std::string& context, const std::string& topic) {
    // An empty reason drops its leading blank too, so the first line is then just "Unable to start
    // help: ".
    return "Unable to start help:" + (reason.empty() ? "" : " " + reason) + " \r\nBase URL: '" +
           baseUrl + "'\r\nContext: '" + context + "'\r\nTopic: '" + topic + "'";
}

}  // namespace tavo
