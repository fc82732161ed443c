#include "processing/CTextFileSort.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "utilities/MAppYield.h"
#include "utilities/MReplaceFile.h"
#include "win/Process.h"

namespace tavo {

namespace {

/// Removes the temporary files it was given when it goes out of scope.
class TemporaryFiles {
  public:
    ~TemporaryFiles() {
        for (const std::string& f : files_) ::unlink(f.c_str());
    }
    const std::string& Add(std::string name) { return files_.emplace_back(std::move(name)); }
    void Forget(const std::string& name) { std::erase(files_, name); }

  private:
    std::vector<std::string> files_;
};

/// Removes a work folder and what it holds when it goes out of scope.
struct WorkFolder {
    std::string path;
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string SystemText(int number) {
    return std::strerror(number);
}

/// True when the file is not empty and its last byte is not a line feed.
bool LacksLastLineEnd(const std::string& file, bool& lacks, std::string& error) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "Unable to open '" + file + "': " + SystemText(errno);
        return false;
    }
    const std::streamoff size = in.tellg();
    lacks = false;
    if (size <= 0) return true;
    in.seekg(size - 1);
    char last = 0;
    in.get(last);
    lacks = last != '\n';
    return true;
}

/// Copies `from` to `to` with CR LF appended.
bool CopyWithLineEnd(const std::string& from, const std::string& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        error = "Unable to copy '" + from + "' to '" + to + "': " + SystemText(errno);
        return false;
    }
    out << in.rdbuf();
    out << "\r\n";
    out.close();
    if (!out) {
        error = "Unable to write '" + to + "': " + SystemText(errno);
        return false;
    }
    return true;
}

std::string TrimmedEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

const char* CTextFileSort::Program() {
    return "sort";
}

bool CTextFileSort::Fail(const std::string& text) {
    lastErrorMessage_ = text;
    return false;
}

bool CTextFileSort::Sort() {
    lastErrorMessage_.clear();
    if (input_.empty()) return Fail("The input file name was not specified.");
    if (output_.empty()) return Fail("The output file name was not specified.");
    // The sorted lines replace the output: a read-only one, or a link that is
    // not followed, is refused before anything is sorted.
    if (std::string refused = MReplaceFile::Refusal(output_); !refused.empty())
        return Fail(refused);

    std::string error;
    bool lacksLineEnd = false;
    if (!LacksLastLineEnd(input_, lacksLineEnd, error)) return Fail(error);

    TemporaryFiles temporary;
    // The temporary files have the output's permission bits from the start.
    const auto makeTemporary = [&](std::string& name) {
        if (!MReplaceFile::MakeTemporary(output_, 0, name, error)) return false;
        temporary.Add(name);
        return true;
    };
    std::string source = input_;
    if (lacksLineEnd) {
        if (!makeTemporary(source)) return Fail("Unable to copy '" + input_ + "': " + error);
        if (!CopyWithLineEnd(input_, source, error)) return Fail(error);
    }

    std::filesystem::path folder = std::filesystem::path(output_).parent_path();
    if (folder.empty()) folder = ".";
    // The sort program's own work files go to a hidden folder beside the
    // output, so a kill leaves nothing but ".tavo-" names behind; the folder
    // is named with this program's pid, so the next run knows it for one
    // left by a program that has ended.
    std::string workFolder =
        (folder / (".tavo-sort." + std::to_string(::getpid()) + ".XXXXXX")).string();
    if (::mkdtemp(workFolder.data()) == nullptr) {
        return Fail("Unable to create a work folder in '" + folder.string() +
                    "': " + SystemText(errno));
    }
    const WorkFolder removeWorkFolder{workFolder};
    std::string sorted;
    if (!makeTemporary(sorted)) return Fail(error);
    std::string out, err;
    int exitCode = -1;
    const int rc = win::Process::RunGuarded(
        {Program(), "-s", "-T", workFolder, "-o", sorted, "--", source}, {"LC_ALL=C"},
        [] { MAppYield::YieldIfInputPending(false); }, cancel_, heldDescriptor_, out, err,
        exitCode);
    if (rc == ECANCELED) return Fail("The sort program was stopped.");
    if (rc != 0) {
        return Fail("Unable to start the sort program '" + std::string(Program()) +
                    "': " + SystemText(rc));
    }
    if (exitCode != 0) {
        return Fail("The sort program ended with exit status " + std::to_string(exitCode) + ": " +
                    TrimmedEnd(err));
    }
    if (!MReplaceFile::Commit(sorted, output_, error)) {
        return Fail("Unable to replace '" + output_ + "': " + error);
    }
    temporary.Forget(sorted);
    return true;
}

}  // namespace tavo
