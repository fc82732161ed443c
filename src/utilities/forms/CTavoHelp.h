#pragma once

#include <string>

namespace tavo {

/// Opens the product's help pages through the host's help viewer
/// (host::HelpService): the start page "Help/wwhelp.htm" of the administration
/// folder, with a context and a topic.
class CTavoHelp {
  public:
    /// Fixes the help folder: the current directory + "/Help/".
    CTavoHelp();
    /// Closes the help viewer; its errors are ignored.
    ~CTavoHelp();
    CTavoHelp(const CTavoHelp&) = delete;
    CTavoHelp& operator=(const CTavoHelp&) = delete;

    /// "file://" + the help folder + "wwhelp.htm".
    const std::string& BaseUrl() const { return baseUrl_; }

    /// The help system's project; "TAVO_Server_Administrator" at creation.
    const std::string& HelpContext() const { return context_; }
    void HelpContext(std::string context) { context_ = std::move(context); }
    /// The topic to open; "tavo_admin" at creation.
    const std::string& HelpTopic() const { return topic_; }
    void HelpTopic(std::string topic) { topic_ = std::move(topic); }

    /// The reason of the last failed ShowHelp; "" after a success.
    const std::string& LastErrorMessage() const { return lastError_; }

    /// Opens the viewer on the topic. False when the viewer reports a failure
    /// ("Unable to start help: " with the base URL, context and topic on lines
    /// of their own) or cannot be started (the error's description).
    bool ShowHelp();

    /// The text of a help viewer's failure `result` (as host::IHelp::Show
    /// gives it) on that page, context and topic.
    static std::string FailureText(int result, const std::string& baseUrl,
                                   const std::string& context, const std::string& topic);
    /// The text of a help viewer's failure for the `reason` it gives ("the
    /// web browser '...' ... ended with exit status 1.").
    static std::string FailureText(const std::string& reason, const std::string& baseUrl,
                                   const std::string& context, const std::string& topic);

  private:
    std::string baseUrl_;
    std::string context_ = "TAVO_Server_Administrator";
    std::string topic_ = "tavo_admin";
    std::string lastError_;
};

}  // namespace tavo
