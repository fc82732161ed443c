// tavo-schemagen: writes the schema definition files of the server database
// and the bulk-copy format files of the archived tables from the schema
// description, or checks that shipped files are up to date.
//
//   tavo-schemagen <schema.def> <folder> [<format folder>]
//       write the files, remove stale ones
//   tavo-schemagen --check <schema.def> <folder> [<format folder>]
//       exit 1 when a folder differs, naming each file that does
//
// The format files go to <format folder>, by default the folder
// "FormatFiles" beside <folder> (DBObjects/Standard -> DBObjects/FormatFiles).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "DefinitionFiles.h"
#include "SchemaModel.h"

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFiles(const std::map<std::string, std::string>& files,
                const std::filesystem::path& folder, bool (*isGenerated)(const std::string&)) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (isGenerated(name) && !files.count(name))
            std::filesystem::remove(entry.path());
    }
    for (const auto& [name, content] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

int Usage() {
    std::cerr << "usage: tavo-schemagen [--check] <schema.def> <folder> [<format folder>]\n";
    return 2;
}

/// The folder "FormatFiles" beside `folder`.
std::filesystem::path FormatFolderBeside(const std::filesystem::path& folder) {
    std::filesystem::path p = folder.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.parent_path() / "FormatFiles";
}

}  // namespace

int main(int argc, char** argv) {
    namespace gen = tavo::schemagen;
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    const int first = check ? 2 : 1;
    if (argc - first != 2 && argc - first != 3) return Usage();
    const std::filesystem::path schemaFile = argv[first];
    const std::filesystem::path folder = argv[first + 1];
    const std::filesystem::path formatFolder =
        argc - first == 3 ? std::filesystem::path(argv[first + 2]) : FormatFolderBeside(folder);
    try {
        const auto schema = gen::ParseSchema(ReadText(schemaFile));
        const auto files = gen::GenerateDefinitionFiles(schema);
        const auto formats = gen::GenerateFormatFiles(schema);
        if (!check) {
            WriteFiles(files, folder, gen::IsGeneratedFileName);
            WriteFiles(formats, formatFolder, gen::IsGeneratedFormatFileName);
            std::cout << files.size() << " definition files written to " << folder.string() << ", "
                      << formats.size() << " format files to " << formatFolder.string() << "\n";
            return 0;
        }
        bool current = true;
        for (const auto& [path, differences] :
             {std::pair{folder, gen::CompareWithFolder(files, folder)},
              std::pair{formatFolder,
                        gen::CompareWithFolder(formats, formatFolder, gen::IsGeneratedFormatFileName)}}) {
            for (const auto& d : differences) std::cerr << path.string() << ": " << d << "\n";
            current = current && differences.empty();
        }
        if (!current) {
            std::cerr << "run tavo-schemagen " << schemaFile.string() << " " << folder.string()
                      << (argc - first == 3 ? " " + formatFolder.string() : std::string())
                      << " to bring the folders up to date\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << schemaFile.string() << ": " << e.what() << "\n";
        return 1;
    }
}
