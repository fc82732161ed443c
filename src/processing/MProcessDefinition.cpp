#include "processing/MProcessDefinition.h"

#include <algorithm>

namespace tavo::MProcessDefinition {

std::string NormalisePath(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

std::string Folder(const std::string& path, const std::string& name) {
    return path + name + "/";
}

bool IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return name.front() != ' ' && name.back() != ' ';
}

std::string InvalidNameText(const std::string& name) {
    return "'" + name + "' is not a valid process definition name.";
}

std::string FileName(const std::string& stored) {
    std::string name = stored;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string Resolve(const std::string& folder, const std::string& stored) {
    const std::string name = FileName(stored);
    if (!name.empty() && name.front() == '/') return name;
    return folder + name;
}

bool StaysInFolder(const std::string& stored) {
    const std::string name = FileName(stored);
    if (name.empty() || name.front() == '/') return false;
    long depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return depth > 0;
}

}  // namespace tavo::MProcessDefinition
