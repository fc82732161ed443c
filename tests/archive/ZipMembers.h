#pragma once

#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tavo::test {

/// The Unix mode each member of `path` carries ("name mode" in octal, or
/// "name not Unix" for attributes of another system), in archive order.
inline std::vector<std::string> MemberModes(const std::string& path) {
    std::vector<std::string> modes;
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return {"cannot open " + path};
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        const std::string name = zip_get_name(za, index, 0);
        if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0 ||
            opsys != ZIP_OPSYS_UNIX) {
            modes.push_back(name + " not Unix");
            continue;
        }
        char mode[16];
        std::snprintf(mode, sizeof mode, "%o", attributes >> 16);
        modes.push_back(name + " " + mode);
    }
    zip_discard(za);
    return modes;
}

}  // namespace tavo::test
