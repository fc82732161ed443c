// tavo-schemagen: writes the schema definition files of the server database
// from the schema description, or checks that shipped files are up to date.
//
//   tavo-schemagen <schema.def> <folder>           write the files, remove stale ones
//   tavo-schemagen --check <schema.def> <folder>   exit 1 when the folder differs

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
                const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (tavo::schemagen::IsGeneratedFileName(name) && !files.count(name))
            std::filesystem::remove(entry.path());
    }
    for (const auto& [name, content] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

int Usage() {
    std::cerr << "usage: tavo-schemagen [--check] <schema.def> <folder>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) return Usage();
    const std::filesystem::path schemaFile = argv[check ? 2 : 1];
    const std::filesystem::path folder = argv[check ? 3 : 2];
    try {
        const auto schema = tavo::schemagen::ParseSchema(ReadText(schemaFile));
        const auto files = tavo::schemagen::GenerateDefinitionFiles(schema);
        if (!check) {
            WriteFiles(files, folder);
            std::cout << files.size() << " definition files written to " << folder.string() << "\n";
            return 0;
        }
        const auto differences = tavo::schemagen::CompareWithFolder(files, folder);
        for (const auto& d : differences) std::cerr << d << "\n";
        if (!differences.empty()) {
            std::cerr << "run tavo-schemagen " << schemaFile.string() << " " << folder.string()
                      << " to bring the folder up to date\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << schemaFile.string() << ": " << e.what() << "\n";
        return 1;
    }
}
