/*
 * Reads the parameters of a report definition file with pugixml and answers operations that need a
 * report server with one fixed error. Load checks the root element, then fills `parameters_`, the
 * only state kept; ParameterCount and GetParameterCOM read that list, so they need a Load before
 * them. A new Load replaces the list, and a failed one leaves it empty.
 */
#include "reports/CReportFormatterLocal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <pugixml.hpp>

#include "vb/RuntimeError.h"

namespace tavo {
namespace {

// Being noreturn, this lets the string functions below end without a return value.
[[noreturn]] void RaiseNoReportServer() {
    throw vb::RuntimeError(ReportErrors::ErrNoReportServer, ReportErrors::NoReportServerText);
}

/// The name of `node` without its namespace prefix.
std::string LocalName(const pugi::xml_node& node) {
    const char* name = node.name();
    // pugixml does not resolve namespaces, so the name still carries its prefix: "rd:Report" gives
    // "Report".
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

/// The namespace `node` is in: its prefix's declaration, looked up from the
/// node outwards.
std::string NamespaceOf(const pugi::xml_node& node) {
    const std::string name = node.name();
    const std::size_t colon = name.find(':');
    const std::string attribute =
        colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // The innermost declaration wins, as XML scoping demands; the loop ends at the null parent
    // above the document.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        const pugi::xml_attribute a = n.attribute(attribute.c_str());
        if (a) return a.value();
    }
    return {};
}

bool IsRdlNamespace(const std::string& uri) {
    static const std::string head = "http://schemas.microsoft.com/sqlserver/reporting/";
    static const std::string tail = "/reportdefinition";
    // The size must be strictly greater so that at least one character, the version, stands
    // between head and tail; it also keeps the subtraction below from wrapping.
    return uri.size() > head.size() + tail.size() && uri.compare(0, head.size(), head) == 0 &&
           uri.compare(uri.size() - tail.size(), tail.size(), tail) == 0;
}

/// The first child of `node` with the local name `name`.
pugi::xml_node Child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && LocalName(c) == name) return c;
    }
    // An empty node is a valid result: pugixml answers queries on it with empty values, so callers
    // can chain without a test.
    return {};
}

std::string Trimmed(std::string text) {
    // The unsigned char parameter matters, because isspace is undefined for negative char values
    // such as UTF-8 bytes can give.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // The reverse search stops at the last character that is not blank, and base() is the position
    // just after it.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

bool ReadsTrue(const pugi::xml_node& node) {
    std::string text = Trimmed(node.text().get());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true";
}

}  // namespace

// These three settings are accepted without effect, where the server operations raise an error.
void CReportFormatterLocal::RSWebServiceURL(const std::string&) {}
void CReportFormatterLocal::CustomReportPath(const std::string&) {}
void CReportFormatterLocal::StandardReportPath(const std::string&) {}

bool CReportFormatterLocal::Load(const std::string& reportPath) {
    parameters_.clear();
    pugi::xml_document document;
    if (!document.load_file(reportPath.c_str())) return false;
    const pugi::xml_node report = document.document_element();
    if (LocalName(report) != "Report" || !IsRdlNamespace(NamespaceOf(report))) return false;
    // A report without `ReportParameters` gives an empty node with no children, so it still loads,
    // with a count of 0.
    for (pugi::xml_node p : Child(report, "ReportParameters").children()) {
        if (p.type() != pugi::node_element || LocalName(p) != "ReportParameter") continue;
        Parameter parameter;
        parameter.Name = p.attribute("Name").value();
        parameter.Hide = ReadsTrue(Child(p, "Hidden"));
        // Only the element's presence counts: an empty `Prompt` still makes this false.
        parameter.ConstantType = !Child(p, "Prompt");
        parameters_.push_back(std::move(parameter));
    }
    return true;
}

std::string CReportFormatterLocal::UploadRDL(const std::string&) {
    RaiseNoReportServer();
}

std::string CReportFormatterLocal::InitFolderStruct() {
    RaiseNoReportServer();
}

std::string CReportFormatterLocal::CreateSharedDataSource() {
    RaiseNoReportServer();
}

std::string CReportFormatterLocal::DeployReportImage(const std::string&) {
    RaiseNoReportServer();
}

int32_t CReportFormatterLocal::ParameterCount() {
    return static_cast<int32_t>(parameters_.size());
}

IReportFormatter::Parameter CReportFormatterLocal::GetParameterCOM(int32_t index) {
    // Valid indexes run from 0 to ParameterCount() - 1, so an empty list refuses them all.
    if (index < 0 || static_cast<std::size_t>(index) >= parameters_.size()) {
        throw vb::RuntimeError(vb::ErrSubscriptOutOfRange, "Subscript out of range");
    }
    return parameters_[static_cast<std::size_t>(index)];
}

}  // namespace tavo
