/*
 * Chooses the class behind `IReportFormatter` from the component registration and returns a
 * factory for it; `Create` calls such a factory once. The path helpers stand apart from that
 * choice: `ServerFolder` and `FindCaseless` ask the file system, while `FolderOf` and
 * `StaysInItsFolder` work on text alone.
 */
#include "reports/MReportFormatter.h"

#include <algorithm>
#include <cctype>

#include "reports/CReportFormatterLocal.h"
#include "reports/CReportFormatterProgram.h"
#include "win/Components.h"

namespace tavo::MReportFormatter {

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::function<std::unique_ptr<IReportFormatter>()> Creator() {
    win::Component component;
    std::string notRegistered;
    if (!win::Components::Find(ProgID, component, notRegistered) ||
        component.kind != win::ComponentKind::Program) {
        return [] { return std::unique_ptr<IReportFormatter>(new CReportFormatterLocal); };
    }
    // Captured by value, because the factory outlives this function's local `component`.
    return [component] {
        return std::unique_ptr<IReportFormatter>(new CReportFormatterProgram(component));
    };
}

std::filesystem::path ServerFolder() {
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::path parent = current.parent_path();
    if (parent.empty() || current == current.root_path()) parent = current;
    return parent;
}

std::filesystem::path FindCaseless(const std::filesystem::path& folder,
                                   std::initializer_list<std::string> names) {
    std::filesystem::path path = folder;
    for (const std::string& name : names) {
        std::error_code ec;
        // The exact spelling is tried first, so it wins over a sibling that differs only in case
        // and spares the scan.
        if (std::filesystem::exists(path / name, ec)) {
            path /= name;
            continue;
        }
        const std::string upper = Upper(name);
        std::filesystem::path found;
        // With `ec`, a folder that cannot be listed ends the loop without a throw and counts as a
        // missing name.
        for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (Upper(it->path().filename().string()) == upper) {
                found = it->path();
                break;
            }
        }
        if (found.empty()) return {};
        path = found;
    }
    return path;
}

std::string FolderOf(std::string folder) {
    // `C:\Web` becomes `C:/Web/`.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool StaysInItsFolder(const std::string& name) {
    // The explicit length 3 keeps the NUL in the set; without it the string would end before the
    // NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::unique_ptr<IReportFormatter> Create() {
    return Creator()();
}

}  // namespace tavo::MReportFormatter
