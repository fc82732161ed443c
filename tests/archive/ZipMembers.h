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

/// How the member `name` of `path` is compressed: "stored", "deflate", or
/// "bzip2 level n" with the level its stream header names ("BZh" and the
/// block size, which the level sets); "method n" for another method, and
/// "no member" when the archive does not hold it.
inline std::string MemberCompression(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return "cannot open " + path;
    std::string how = "no member";
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(za, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_METHOD)) {
        how = "method " + std::to_string(stat.comp_method);
        if (stat.comp_method == ZIP_CM_STORE) how = "stored";
        if (stat.comp_method == ZIP_CM_DEFLATE) how = "deflate";
        if (stat.comp_method == ZIP_CM_BZIP2) {
            char header[4] = {};
            zip_file_t* raw = zip_fopen(za, name.c_str(), ZIP_FL_COMPRESSED);
            const bool read = raw && zip_fread(raw, header, sizeof header) == sizeof header;
            if (raw) zip_fclose(raw);
            how = read && std::string(header, 3) == "BZh"
                      ? "bzip2 level " + std::string(1, header[3])
                      : "bzip2 without its header";
        }
    }
    zip_discard(za);
    return how;
}

/// What the central directory of `path` says of one member.
struct MemberStat {
    std::string name;
    int method = -1;  // ZIP_CM_*
    zip_uint64_t size = 0, compressedSize = 0;
};

/// Each member of `path` as its central directory describes it, in archive
/// order; none when the archive cannot be opened.
inline std::vector<MemberStat> MemberStats(const std::string& path) {
    std::vector<MemberStat> members;
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        members.push_back({stat.name, (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : -1,
                           stat.size, stat.comp_size});
    }
    zip_discard(za);
    return members;
}

}  // namespace tavo::test
