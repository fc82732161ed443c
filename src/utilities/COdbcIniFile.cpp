#include "utilities/COdbcIniFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <odbcinst.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utilities/MReplaceFile.h"

// The driver manager's own finding of the user's and the system's file, which
// `odbcinst -j` shows; exported by libodbcinst, declared in no installed header.
extern "C" BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);
extern "C" BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);

namespace tavo {
namespace {

namespace fs = std::filesystem;

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

std::string Trim(const std::string& text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

bool IsComment(const std::string& trimmed) {
    return trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';';
}

std::string SystemText(int number) {
    return std::strerror(number);
}

/// The hidden name of a temporary file of a save by this process beside `name`;
/// the process id in it tells a later save whether the file is left over.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".tavo-";
}

/// Removes the temporary files beside `name` that saves of processes which no
/// longer run have left (a save killed before its rename).
void RemoveLeftovers(const fs::path& folder, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
        struct stat st {};
        if (pid <= 0 || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

/// A new empty temporary file beside `name` in `folder` (mode 0600); -1 when
/// none can be made, with errno set.
int MakeTemporary(const fs::path& folder, const std::string& name, std::string& path) {
    std::string pattern =
        (folder / (TemporaryPrefix(name) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) path = pattern;
    return fd;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

mode_t DefaultMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

/// The driver manager keeps every value it has read for some seconds and
/// forgets them only when it writes a file itself. A write of its own to a
/// scratch file makes the values of the replaced file read anew in this
/// process, as a connection made right after a save needs.
void ForgetValuesReadBefore(const fs::path& folder, const std::string& name) {
    std::string scratch;
    const int fd = MakeTemporary(fs::absolute(folder), name, scratch);
    if (fd < 0) return;
    ::close(fd);
    SQLWritePrivateProfileString("TAVO", nullptr, nullptr, scratch.c_str());
    ::unlink(scratch.c_str());
}

/// The user's or the system's data-source file as the driver manager finds it
/// (the file ODBCINI names, else .odbc.ini in the home folder the password
/// database gives; odbc.ini in the folder ODBCSYSINI named at its first
/// question, else its own): what `odbcinst -j` shows.
std::string DriverManagerFile(bool system) {
    std::vector<char> name(8192, '\0');
    const BOOL found =
        system ? _odbcinst_SystemINI(name.data(), 0) : _odbcinst_UserINI(name.data(), 0);
    if (!found || name[0] == '\0') return {};
    name.back() = '\0';
    return name.data();
}

/// A list of names as the driver manager hands it out: each ended by a zero.
std::vector<std::string> ZeroSeparated(const char* text, int length) {
    std::vector<std::string> names;
    for (int at = 0; at < length && text[at] != '\0';) {
        names.emplace_back(text + at);
        at += static_cast<int>(names.back().size()) + 1;
    }
    return names;
}

}  // namespace

std::string COdbcIniFile::PathOf(bool system) {
    return DriverManagerFile(system);
}

COdbcIniFile COdbcIniFile::Read(bool system) {
    COdbcIniFile file;
    file.Load(PathOf(system));
    return file;
}

void COdbcIniFile::ForgetValuesRead() {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec) folder = fs::path(PathOf(/*system=*/false)).parent_path();
    ForgetValuesReadBefore(folder, "odbc.ini");
}

std::string COdbcIniFile::RefusalOf(const std::string& what, const std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos) return {};
    return what + " may not hold a line feed or a carriage return.";
}

bool COdbcIniFile::Load(const std::string& path) {
    path_ = path;
    readable_ = true;
    lastError_.clear();
    preamble_.clear();
    blocks_.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_regular_file(status)) {
        lastError_ = "'" + path + "' is not a file.";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lastError_ = "'" + path + "' cannot be read: " + SystemText(errno);
        return false;
    }
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        lastError_ = "'" + path + "' cannot be read: " + SystemText(errno);
        return false;
    }
    const auto add = [this](std::string piece) {
        const std::string trimmed = Trim(piece);
        std::vector<Line>& lines = blocks_.empty() ? preamble_ : blocks_.back().lines;
        if (IsComment(trimmed)) {
            lines.push_back({std::move(piece), false, {}, {}});
            return;
        }
        if (blocks_.empty() ? piece[0] == '[' : trimmed[0] == '[') {
            const std::size_t close = trimmed.find(']');
            blocks_.push_back({Trim(trimmed.substr(
                                   1, close == std::string::npos ? std::string::npos : close - 1)),
                               std::move(piece),
                               {}});
            return;
        }
        if (blocks_.empty()) readable_ = false;
        const std::size_t eq = trimmed.find('=');
        Line line{std::move(piece), true, Trim(trimmed.substr(0, eq)), {}};
        if (eq != std::string::npos) line.value = Trim(trimmed.substr(eq + 1));
        lines.push_back(std::move(line));
    };
    for (std::size_t pos = 0; pos < all.size();) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        // The driver manager reads a long line as several lines.
        std::size_t piece = pos;
        do {
            const std::size_t length = std::min(MaxLineBytes, end - piece);
            add(all.substr(piece, length));
            piece += length;
        } while (piece < end);
        pos = end + 1;
    }
    return true;
}

const COdbcIniFile::Block* COdbcIniFile::Find(const std::string& section) const {
    if (!readable_) return nullptr;
    const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                                 [&](const Block& b) { return SameName(b.name, section); });
    return it == blocks_.end() ? nullptr : &*it;
}

COdbcIniFile::Block* COdbcIniFile::Find(const std::string& section) {
    return const_cast<Block*>(std::as_const(*this).Find(section));
}

COdbcIniFile::Block& COdbcIniFile::FindOrAdd(const std::string& section) {
    if (Block* block = Find(section)) return *block;
    // A new section follows the others after one blank line.
    std::vector<Line>& last = blocks_.empty() ? preamble_ : blocks_.back().lines;
    if (!last.empty() && !Trim(last.back().text).empty()) last.push_back({{}, false, {}, {}});
    blocks_.push_back({section, "[" + section + "]", {}, /*changed=*/true});
    return blocks_.back();
}

std::vector<std::string> COdbcIniFile::SectionNames() const {
    std::vector<std::string> names;
    if (!readable_) return names;
    for (const Block& block : blocks_)
        if (!SameName(block.name, DataSourcesSection)) names.push_back(block.name);
    return names;
}

bool COdbcIniFile::HasSection(const std::string& section) const {
    return Find(section) != nullptr;
}

COdbcIniFile::Entries COdbcIniFile::Section(const std::string& section) const {
    Entries entries;
    if (const Block* block = Find(section))
        for (const Line& line : block->lines)
            if (line.isEntry) entries.emplace_back(line.key, line.value);
    return entries;
}

std::string COdbcIniFile::Value(const std::string& section, const std::string& key) const {
    const Block* block = Find(section);
    if (block == nullptr) return {};
    for (const Line& line : block->lines)
        if (line.isEntry && SameName(line.key, key)) return line.value;
    return {};
}

bool COdbcIniFile::HoldsPassword() const {
    for (const Block& block : blocks_)
        for (const Line& line : block.lines)
            if (line.isEntry && !Trim(line.value).empty() &&
                (SameName(Trim(line.key), "PWD") || SameName(Trim(line.key), "Password")))
                return true;
    return false;
}

void COdbcIniFile::ReplaceSection(const std::string& section, const Entries& entries) {
    Block& block = FindOrAdd(section);
    // Blank and comment lines after the last key stay: they lead to the next section.
    const auto lastEntry = std::find_if(block.lines.rbegin(), block.lines.rend(),
                                        [](const Line& l) { return l.isEntry; });
    std::vector<Line> lines;
    for (const auto& [key, value] : entries) lines.push_back({key + "=" + value, true, key, value});
    lines.insert(lines.end(), lastEntry.base(), block.lines.end());
    block.lines = std::move(lines);
    block.changed = true;
}

void COdbcIniFile::RemoveSection(const std::string& section) {
    std::erase_if(blocks_, [&](const Block& b) { return SameName(b.name, section); });
    // The driver manager reads a file only when its first section line starts
    // in the first column; a section line after the first may start after
    // blanks. The section that now comes first has its line written so.
    if (!blocks_.empty()) {
        std::string& header = blocks_.front().header;
        header.erase(0, header.find('['));
    }
}

void COdbcIniFile::SetValue(const std::string& section, const std::string& key,
                            const std::string& value) {
    Block& block = FindOrAdd(section);
    auto same = std::find_if(block.lines.begin(), block.lines.end(),
                             [&](const Line& l) { return l.isEntry && l.key == key; });
    if (same == block.lines.end())
        same = std::find_if(block.lines.begin(), block.lines.end(),
                            [&](const Line& l) { return l.isEntry && SameName(l.key, key); });
    if (same == block.lines.end()) {
        AddValue(section, key, value);
        return;
    }
    block.changed = true;
    *same = Line{key + "=" + value, true, key, value};
}

void COdbcIniFile::AddValue(const std::string& section, const std::string& key,
                            const std::string& value) {
    Block& block = FindOrAdd(section);
    block.changed = true;
    const auto lastEntry = std::find_if(block.lines.rbegin(), block.lines.rend(),
                                        [](const Line& l) { return l.isEntry; });
    block.lines.insert(lastEntry.base(), Line{key + "=" + value, true, key, value});
}

void COdbcIniFile::RemoveValue(const std::string& section, const std::string& key) {
    for (Block& block : blocks_)
        if (SameName(block.name, section) && std::erase_if(block.lines, [&](const Line& l) {
                                                 return l.isEntry && SameName(l.key, key);
                                             }) > 0)
            block.changed = true;
}

void COdbcIniFile::RemoveExactValue(const std::string& section, const std::string& key) {
    for (Block& block : blocks_)
        if (SameName(block.name, section) && std::erase_if(block.lines, [&](const Line& l) {
                                                 return l.isEntry && l.key == key;
                                             }) > 0)
            block.changed = true;
}

COdbcIniFile::Line* COdbcIniFile::FindEntry(const std::string& section, std::size_t index,
                                            Block*& block) {
    block = Find(section);
    if (block == nullptr) return nullptr;
    for (Line& line : block->lines)
        if (line.isEntry && index-- == 0) return &line;
    return nullptr;
}

void COdbcIniFile::SetEntryValue(const std::string& section, std::size_t index,
                                 const std::string& value) {
    Block* block = nullptr;
    Line* line = FindEntry(section, index, block);
    if (line == nullptr) return;
    *line = Line{line->key + "=" + value, true, line->key, value};
    block->changed = true;
}

void COdbcIniFile::RemoveEntry(const std::string& section, std::size_t index) {
    Block* block = nullptr;
    const Line* line = FindEntry(section, index, block);
    if (line == nullptr) return;
    block->lines.erase(block->lines.begin() + (line - block->lines.data()));
    block->changed = true;
}

std::string COdbcIniFile::Text() const {
    std::string text;
    for (const Line& line : preamble_) text += line.text + "\n";
    for (const Block& block : blocks_) text += BlockText(block);
    return text;
}

std::string COdbcIniFile::BlockText(const Block& block) {
    std::string text = block.header + "\n";
    for (const Line& line : block.lines) text += line.text + "\n";
    return text;
}

namespace {

/// The driver manager's own reading of a file made for the question: `text`
/// written to a new file of `folder`, handed to `ask` by its absolute path,
/// and removed again. What `ask` finds wrong; "" when nothing is.
std::string AskAbout(const std::string& folder, const std::string& name, const std::string& text,
                     const std::function<std::string(const std::string& path)>& ask) {
    std::string path;
    const int fd = MakeTemporary(folder, name, path);
    if (fd < 0) return "no file to read it back can be made in its folder: " + SystemText(errno);
    const bool written = WriteAll(fd, text);
    const int error = errno;
    ::close(fd);
    const std::string mismatch =
        written ? ask(fs::absolute(path).string())
                : "the file to read it back cannot be written: " + SystemText(error);
    ::unlink(path.c_str());
    return mismatch;
}

/// The driver manager's list of the sections of `path` (a file of `size`
/// bytes): false when it cannot read the file. With `section`: the keys of
/// that section.
bool ListOf(const std::string& path, std::size_t size, const char* section,
            std::vector<std::string>& names) {
    std::vector<char> buffer(size + 64);
    const int n = SQLGetPrivateProfileString(section, nullptr, "", buffer.data(),
                                             static_cast<int>(buffer.size()), path.c_str());
    if (n < 0) return false;
    names = ZeroSeparated(buffer.data(), n);
    return true;
}

/// Why the driver manager's list of the sections of `path` is not `expected`
/// ("" when it is). The list leaves the data-source list out.
std::string SectionsMismatch(const std::string& path, std::size_t size,
                             std::vector<std::string> expected) {
    std::erase_if(expected, [](const std::string& n) {
        return SameName(n, COdbcIniFile::DataSourcesSection);
    });
    std::vector<std::string> read;
    if (!ListOf(path, size, nullptr, read))
        return "the ODBC driver manager could not read the file written.";
    for (std::size_t i = 0; i < std::max(expected.size(), read.size()); ++i) {
        if (i < expected.size() && i < read.size() && expected[i] == read[i]) continue;
        const std::string& name = i < expected.size() ? expected[i] : read[i];
        return "the ODBC driver manager would not read the section '" + name + "' as written.";
    }
    return {};
}

}  // namespace

std::string COdbcIniFile::ReadBackMismatch(const std::string& folder,
                                           const std::string& name) const {
    // Which lines open sections, and with which names, follows from the section
    // lines and the lines before the first one alone.
    std::string skeleton;
    for (const Line& line : preamble_) skeleton += line.text + "\n";
    std::vector<std::string> names;
    for (const Block& block : blocks_) {
        skeleton += block.header + "\n";
        names.push_back(block.name);
    }
    std::string mismatch = AskAbout(folder, name, skeleton, [&](const std::string& path) {
        return SectionsMismatch(path, skeleton.size(), names);
    });
    if (!mismatch.empty()) return mismatch;

    // The keys of a section follow from its own lines alone; the driver manager
    // reads those of the first section of a name. The changed sections are
    // asked about in a file of their own, after a first section line of its own.
    std::vector<const Block*> changed;
    std::vector<std::string> seen;
    for (const Block& block : blocks_) {
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const std::string& n) { return SameName(n, block.name); }))
            continue;
        seen.push_back(block.name);
        if (block.changed) changed.push_back(&block);
    }
    if (changed.empty()) return {};
    for (const Block* block : changed)
        if (std::string twice = KeyOfOneNameTwice(*block); !twice.empty()) return twice;
    std::string first = "TAVO read-back";
    while (std::any_of(seen.begin(), seen.end(),
                       [&](const std::string& n) { return SameName(n, first); }))
        first += "+";
    std::string text = "[" + first + "]\n";
    names = {first};
    for (const Block* block : changed) {
        text += BlockText(*block);
        names.push_back(block->name);
    }
    return AskAbout(folder, name, text, [&](const std::string& path) {
        std::string wrong = SectionsMismatch(path, text.size(), names);
        for (const Block* block : changed)
            if (wrong.empty()) wrong = KeysMismatch(path, text.size(), *block);
        return wrong;
    });
}

std::string COdbcIniFile::KeyOfOneNameTwice(const Block& block) {
    for (auto it = block.lines.begin(); it != block.lines.end(); ++it) {
        if (!it->isEntry) continue;
        const std::string key = Trim(it->key);
        const auto again = std::find_if(std::next(it), block.lines.end(), [&](const Line& l) {
            return l.isEntry && SameName(Trim(l.key), key);
        });
        if (again != block.lines.end())
            return "the keys '" + key + "' and '" + Trim(again->key) + "' of the section '" +
                   block.name +
                   "' are one key to the ODBC driver manager, which reads only the first; "
                   "keep one of them.";
    }
    return {};
}

std::string COdbcIniFile::KeysMismatch(const std::string& path, std::size_t size,
                                       const Block& block) {
    const std::string where = "' of the section '" + block.name + "'";
    std::vector<std::string> keys;
    if (!ListOf(path, size, block.name.c_str(), keys))
        return "the ODBC driver manager could not read it.";
    std::vector<const Line*> entries;
    for (const Line& line : block.lines)
        if (line.isEntry) entries.push_back(&line);
    for (std::size_t i = 0; i < std::max(entries.size(), keys.size()); ++i) {
        if (i < entries.size() && i < keys.size() && Trim(entries[i]->key) == keys[i]) continue;
        const std::string key = i < entries.size() ? Trim(entries[i]->key) : keys[i];
        return "the ODBC driver manager would not read the key '" + key + where + " as written.";
    }
    std::vector<char> buffer(size + 64);
    for (const Line* entry : entries) {
        const std::string key = Trim(entry->key);
        const auto first = std::find_if(entries.begin(), entries.end(),
                                        [&](const Line* l) { return SameName(Trim(l->key), key); });
        if (*first != entry) continue;  // the driver manager reads the first key of a name
        // A value is never shown: it may be a password.
        const int n =
            SQLGetPrivateProfileString(block.name.c_str(), key.c_str(), "\n", buffer.data(),
                                       static_cast<int>(buffer.size()), path.c_str());
        if (n < 0 || std::string(buffer.data(), static_cast<std::size_t>(n)) != entry->value)
            return "the ODBC driver manager would not read the value of '" + key + where +
                   " as written (it drops blanks at either end).";
    }
    return {};
}

bool COdbcIniFile::Save(bool ownerOnlyWithPassword) {
    lastError_.clear();
    if (!readable_) {
        lastError_ = "'" + path_ +
                     "' has a line before its first section, so the ODBC driver manager cannot "
                     "read it; correct the file first.";
        return false;
    }
    for (const Block& block : blocks_) {
        if (block.header.size() > MaxLineBytes) {
            lastError_ = "The section name '" + block.name + "' is longer than the " +
                         std::to_string(MaxLineBytes - 2) + " bytes the ODBC driver manager reads.";
            return false;
        }
        for (const Line& line : block.lines) {
            if (line.text.size() <= MaxLineBytes) continue;
            lastError_ = "The line of '" + line.key + "' in the section '" + block.name +
                         "' would be " + std::to_string(line.text.size()) +
                         " bytes long; the ODBC driver manager reads at most " +
                         std::to_string(MaxLineBytes) + ".";
            return false;
        }
    }

    // A symbolic link stays: the file it leads to is replaced (made, when it
    // does not exist yet), its temporary file beside it.
    std::string resolved;
    if (!MReplaceFile::TargetOf(path_, resolved, lastError_)) return false;
    const fs::path target = resolved;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        lastError_ = "'" + path_ + "' cannot be written: " + SystemText(errno);
        return false;
    }
    const bool password = HoldsPassword();
    mode_t mode = password ? 0600 : DefaultMode();
    if (exists) {
        mode = st.st_mode & 07777;
        if (password && ownerOnlyWithPassword) mode &= ~mode_t{077};
    }

    RemoveLeftovers(folder, name);
    ForgetValuesReadBefore(folder, name);  // nothing read before stands for the text read back
    const std::string mismatch = ReadBackMismatch(folder.string(), name);
    if (!mismatch.empty()) {
        lastError_ = "'" + path_ + "' was not changed: " + mismatch;
        return false;
    }
    std::string temporary;
    const int fd = MakeTemporary(folder, name, temporary);
    if (fd < 0) {
        lastError_ =
            "No new file can be made in the folder '" + folder.string() + "': " + SystemText(errno);
        return false;
    }
    const auto fail = [&](const std::string& what) {
        lastError_ = what + ": " + SystemText(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    const std::string text = Text();
    if (!WriteAll(fd, text) || ::fsync(fd) != 0)
        return fail("'" + temporary + "' cannot be written");
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return fail("The owner of '" + path_ + "' cannot be kept");
    if (::fchmod(fd, mode) != 0) return fail("The mode of '" + path_ + "' cannot be set");
    if (::close(fd) != 0) {
        lastError_ = "'" + temporary + "' cannot be written: " + SystemText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        lastError_ = "'" + path_ + "' cannot be replaced: " + SystemText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!FlushFolder(folder)) {
        lastError_ =
            "The folder of '" + path_ + "' cannot be flushed to disk: " + SystemText(errno);
        return false;
    }
    ForgetValuesReadBefore(folder, name);
    return true;
}

}  // namespace tavo
