/*
 * Converts a folder tree of web pages into one language, putting translations from a database
 * column in place of TAVOSpeak markers. ConvertCode checks the folders, loads the column into
 * translations_ and starts ConvertFolder, which walks the tree: pages go through ConvertFile,
 * which scans lines with ScanLine and looks names up with TranslateName, while other files are
 * copied. The counters, the log file name, the output root and the error texts are members that
 * ConvertCode sets before the walk, so the walking methods depend on it. GetLanguages stands apart
 * and needs only the connection.
 */
#include "datasources/CWebLanguageConvert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "host/Host.h"
#include "platform/EAdminTables.h"
#include "platform/MAdminTableNames.h"
#include "platform/MAdoHelper.h"
#include "vb/Cp1252.h"
#include "vb/Format.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {
namespace fs = std::filesystem;

namespace {

constexpr const char* Marker = "TAVOSpeak";
constexpr const char* PageEndings = "ASP,STM,ASA,.JS";
constexpr const char* NoConnection = "The ADO Connection reference has not been set.";
constexpr long InvalidUseOfNull = 94;

// The counters run in 32 bits and are reported in 16: a count of 40000 is reported as 32767 rather
// than wrapping to a negative number.
int16_t Capped(int32_t count) {
    return static_cast<int16_t>(std::min<int32_t>(count, std::numeric_limits<int16_t>::max()));
}

std::string ErrText(const vb::RuntimeError& e, const ado::Connection* conn) {
    return MAdoHelper::BuildErrorMessage(&e, conn != nullptr ? &conn->Errors() : nullptr);
}

/// The lines of a file's bytes: ends at CR LF, CR or a lone LF.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without an end is kept, but nothing is added after a final line end: "a", CR LF,
    // "b" gives two lines, with or without another CR LF behind it.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw vb::RuntimeError(53, "File not found: " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes `bytes` to a new temporary file in `folder` and renames it to
/// `target`; a failure leaves neither a partial target nor the temporary file.
void WriteThroughTemporary(const fs::path& folder, const fs::path& target,
                           const std::string& bytes) {
    // The temporary file lies in the output folder itself because a rename works only within one
    // file system.
    std::string pattern = (folder / ".TAVOLanguageConv-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw vb::RuntimeError(75, "Path/File access error: " + folder.string());
    const fs::path temporary = pattern;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // close stands first in the expression so that the descriptor is closed after a failed write
    // too; a failing close counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temporary, target, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        throw vb::RuntimeError(75, "Path/File access error: " + target.string());
    }
}

bool IsPageFile(const std::string& name) {
    // find looks for a substring, so the name must have at least three characters: a file named
    // "a" would match the A in ASP. ConvertFolder checks the length first.
    return std::string(PageEndings).find(vb::UCase(vb::Right(name, 3))) != std::string::npos;
}

/// True when `inner` is `outer` or lies inside it (both canonical).
bool Within(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components, so /web/out2 does not lie inside /web/out, as a comparison
    // of the plain text would claim.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

}  // namespace

CWebLanguageConvert::CWebLanguageConvert()
    : tableName_(MAdminTableNames::PhysicalName(EAdminTable_Language)) {}

CWebLanguageConvert::~CWebLanguageConvert() = default;

int16_t CWebLanguageConvert::FilesAnalyzed() const {
    return Capped(filesAnalyzed_);
}
int16_t CWebLanguageConvert::FilesConverted() const {
    return Capped(filesConverted_);
}
int16_t CWebLanguageConvert::TotalTAVOSpeaks() const {
    return Capped(totalMarkers_);
}

// OpenLanguageColumn puts the code into the SQL text as a column name, so nothing but three
// letters, digits or underscores may pass.
bool CWebLanguageConvert::IsLanguageCode(const std::string& code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
           });
}

// Replaces markers in one line from left to right. For x = TAVOSpeak("LOGIN")+1 and the
// translation Anmelden, m is 4, q1 is 14 and q2 is 20; the text before 4 and from 22 on is kept,
// giving x = Anmelden+1, and the search resumes at 12.
CWebLanguageConvert::LineScan CWebLanguageConvert::ScanLine(const std::string& line,
                                                            long lineNumber,
                                                            const Translate& translate) {
    LineScan scan;
    scan.line = line;
    std::string& text = scan.line;
    const std::string problem =
        "Error: The file being worked on had a problem at line " + std::to_string(lineNumber);
    std::size_t p = 0;
    for (;;) {
        const std::size_t m = text.find(Marker, p);
        if (m == std::string::npos) break;
        // A marker right after "ID=" is left alone and not counted; m >= 3 keeps the start of
        // substr from going below zero.
        if (m >= 3 && vb::UCase(text.substr(m - 3, 3)) == "ID=") {
            p = m + 1;
            continue;
        }
        const std::size_t q1 = text.find('"', m);
        const std::size_t q2 = q1 == std::string::npos ? q1 : text.find('"', q1 + 1);
        // Without two quotes after the marker there is no name to look up, so the line number is
        // logged and the search moves on to a later marker.
        if (q2 == std::string::npos) {
            scan.logLines.push_back(problem);
            p = m + 1;
            continue;
        }
        ++scan.markers;
        const std::string translation = translate(text.substr(q1 + 1, q2 - q1 - 1), scan.logLines);
        // Here q2 + 2 would lie beyond the end of the text and substr would throw, so the line
        // stays as it is, though the marker has been counted.
        if (q2 + 1 >= text.size()) break;  // the closing quote ends the line
        if (translation.empty()) {
            p = q2;
            continue;
        }
        // Drops the marker through one character past the closing quote, whatever that character
        // is. Searching resumes behind the inserted text, so a translation that contains the
        // marker word is not translated again.
        text = text.substr(0, m) + translation + text.substr(q2 + 2);
        p = m + translation.size();
    }
    return scan;
}

bool CWebLanguageConvert::TableName(std::string& name, std::string& error) const {
    std::string prefix = vb::Trim(
        MAdoHelper::GetConnectionStringValue(conn_->ConnectionString(), "TAVODBObjectPrefix"));
    if (!prefix.empty() && prefix.back() != '.') prefix += '.';
    // The prefix goes unquoted into SQL text, so each part between dots must be a plain
    // identifier; otherwise no table name is handed out.
    for (const std::string& part : vb::Split(MAdoHelper::RemoveTrailingDot(prefix), ".")) {
        if (!MAdoHelper::IsSqlIdentifier(part)) {
            error = "The object prefix '" + prefix + "' is not a plain SQL name.";
            return false;
        }
    }
    name = prefix + tableName_;
    return true;
}

// The first error is kept apart because TranslateName clears lastErrorMessage_ at every lookup;
// ConvertCode returns firstError_ when it is set.
void CWebLanguageConvert::NoteError(const std::string& text) {
    lastErrorMessage_ = text;
    if (firstError_.empty()) firstError_ = text;
}

// Fills translations_ or leaves it unset with the reason noted. The conversion goes on either way:
// with no table, TranslateName logs an error for each marker it is asked about.
void CWebLanguageConvert::OpenLanguageColumn(const std::string& Language) {
    lastErrorMessage_.clear();
    translations_.reset();
    if (!conn_) return NoteError(NoConnection);
    if (!IsLanguageCode(Language)) return NoteError("Unknown language code '" + Language + "'.");
    std::string table, error;
    if (!TableName(table, error)) return NoteError(error);
    try {
        auto rows = conn_->Execute("SELECT StringName," + Language + " FROM " + table);
        std::unordered_map<std::string, Translation> map;
        for (; !rows->Eof(); rows->MoveNext()) {
            const vb::Variant& name = rows->Fields(0L).Value();
            if (name.IsNull()) continue;
            const vb::Variant& value = rows->Fields(1L).Value();
            Translation t;
            if (!value.IsNull()) t.text = vb::CStr(value);
            map.emplace(vb::Trim(vb::CStr(name)), std::move(t));  // the first row of a name wins
        }
        // Assigned only after the last row, so an error halfway leaves no partial table behind.
        translations_ = std::move(map);
    } catch (const vb::RuntimeError& e) {
        NoteError(ErrText(e, conn_.get()));
    }
}

// Gives an empty string and a log entry when the table was not loaded, the value is Null, the name
// is absent or its text is empty. ScanLine takes the empty string as the sign to keep the marker.
std::string CWebLanguageConvert::TranslateName(const std::string& name,
                                               std::vector<std::string>& log) {
    lastErrorMessage_.clear();
    if (!translations_) {
        const vb::RuntimeError e(vb::ErrObjectRequired, "Object required");
        lastErrorMessage_ = ErrText(e, nullptr);
        log.push_back("************* Error: " + e.Description);
        return "";
    }
    const auto found = translations_->find(name);
    if (found != translations_->end() && !found->second.text) {
        const vb::RuntimeError e(InvalidUseOfNull, "Invalid use of Null");
        lastErrorMessage_ = ErrText(e, nullptr);
        log.push_back("************* Error: " + e.Description);
        return "";
    }
    const std::string text = found == translations_->end() ? "" : *found->second.text;
    if (text.empty()) log.push_back("************* Error: No translation found for " + name);
    return text;
}

// Opens and closes the log for each entry, so earlier entries are already written when a later
// step fails.
void CWebLanguageConvert::WriteLogLine(const std::string& text) {
    std::string bytes;
    char32_t bad = 0;
    if (!vb::TryUtf8ToCp1252(text, bytes, bad))
        throw vb::RuntimeError(5, "Log line: " + vb::NotInCp1252Text(bad));
    std::ofstream out(logFilename_, std::ios::binary | std::ios::app);
    out << bytes << "\r\n";
    out.close();
    if (!out) throw vb::RuntimeError(75, "Path/File access error: " + logFilename_);
}

void CWebLanguageConvert::CopyFileOver(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link at the target is refused instead of
    // being written through; a target that does not exist yet passes.
    const auto status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw vb::RuntimeError(
            75, "Path/File access error: " + target.string() + " is not a regular file");
    // Resolves links in the parent folders, which the check above does not see. outputRoot_ is
    // canonical already, as Within needs.
    if (!Within(fs::weakly_canonical(target.parent_path()), outputRoot_))
        throw vb::RuntimeError(
            75, "Path/File access error: " + target.string() + " lies outside the output folder");
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw vb::RuntimeError(75, "Path/File access error: " + target.string());
}

void CWebLanguageConvert::ConvertFile(const fs::path& file, const fs::path& output) {
    std::string page = ReadBytes(file);
    // A page is read as its readers read it: UTF-8 behind a mark; else in the
    // encoding it declares (the web server and the browser follow it,
    // whatever its bytes look like); else as other text files.
    const bool marked = page.compare(0, vb::kUtf8Mark.size(), vb::kUtf8Mark) == 0;
    if (marked) page.erase(0, vb::kUtf8Mark.size());
    const vb::DeclaredEncoding declared =
        marked ? vb::DeclaredEncoding::Utf8 : vb::DeclaredEncodingOf(page);
    const bool utf8 = declared == vb::DeclaredEncoding::Utf8          ? vb::IsUtf8(page)
                      : declared == vb::DeclaredEncoding::Windows1252 ? false
                                                                      : vb::IsUnmarkedUtf8(page);
    // It is written back in that form. A page that declares nothing, read as
    // Windows-1252, becomes UTF-8 behind the mark where Windows-1252 cannot
    // hold a translation or its bytes would read as UTF-8: it reads back as
    // written.
    const bool mayTakeTheMark = !marked && !utf8 && declared == vb::DeclaredEncoding::None;
    bool takesTheMark = false;
    const std::vector<std::string> lines = SplitLines(page);
    // The page is built twice, in its own encoding and in UTF-8, because only a later line may
    // show that the mark is needed.
    std::string converted = marked ? std::string(vb::kUtf8Mark) : std::string();
    std::string text;  // the converted page in UTF-8
    int markers = 0;
    long number = 0;
    for (const std::string& bytes : lines) {
        ++number;
        std::string line = utf8 ? bytes : vb::Cp1252ToUtf8(bytes);
        if (line.find(Marker) != std::string::npos) {
            std::vector<std::string> log;
            LineScan scan = ScanLine(
                line, number, [this](const std::string& name, std::vector<std::string>& into) {
                    return TranslateName(name, into);
                });
            for (const std::string& entry : scan.logLines) {
                // A log entry that cannot be written is dropped so that the page is still
                // converted.
                try {
                    WriteLogLine(entry);
                } catch (const vb::RuntimeError&) {
                }
            }
            markers += scan.markers;
            totalMarkers_ += scan.markers;
            line = std::move(scan.line);
        }
        std::string out;
        char32_t bad = 0;
        if (utf8) {
            out = line;
        } else if (!vb::TryUtf8ToCp1252(line, out, bad)) {
            if (!mayTakeTheMark)
                throw vb::RuntimeError(5, file.string() + ", line " + std::to_string(number) +
                                              ": " + vb::NotInCp1252Text(bad));
            takesTheMark = true;
        }
        converted += out + "\r\n";
        text += line + "\r\n";
    }
    if (mayTakeTheMark && (takesTheMark || vb::IsUnmarkedUtf8(converted)))
        converted = std::string(vb::kUtf8Mark) + text;
    // Markers that found no translation count here as well, so such a page is logged and counted
    // as converted. A page without markers is still written below.
    if (markers > 0) {
        WriteLogLine("File " + file.string() + " contained " + std::to_string(markers) +
                     " TAVOSpeak(s)");
        ++filesConverted_;
    }
    fs::create_directories(output);
    const fs::path target = output / file.filename();
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw vb::RuntimeError(
            75, "Path/File access error: " + target.string() + " is not a regular file");
    WriteThroughTemporary(output, target, converted);
}

// Handles a folder's files first, then its subfolders by recursion. Errors are caught at this
// level: the rest of this folder is skipped, while the parent can go on with its next subfolder.
void CWebLanguageConvert::ConvertFolder(const fs::path& folder, const fs::path& output) {
    try {
        WriteLogLine("Converting from folder " + folder.string() + " to " + language_ +
                     " in folder " + output.string());
        std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename() < b.path().filename();
        });
        for (const auto& entry : entries) {
            // Must come before is_regular_file, which follows links and would accept a link to a
            // file.
            if (entry.is_symlink()) {
                WriteLogLine("Skipped symbolic link " + entry.path().string());
                continue;
            }
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            if (vb::Len(name) >= 3 && IsPageFile(name)) {
                ++filesAnalyzed_;
                ConvertFile(entry.path(), output);
            } else {
                CopyFileOver(entry.path(), output / name);
            }
        }
        for (const auto& entry : entries) {
            if (entry.is_symlink() || !entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            WriteLogLine("Parsing Files in directory " + name);
            fs::create_directories(output / name);
            // A folder whose name starts with an underscore is created in the output, but its
            // contents are not processed.
            if (name.front() != '_') ConvertFolder(entry.path(), output / name);
        }
    } catch (const vb::RuntimeError& e) {
        NoteError(ErrText(e, nullptr));
    } catch (const fs::filesystem_error& e) {
        NoteError(ErrText(vb::RuntimeError(75, e.what()), nullptr));
    }
}

// Returns an empty Variant when a folder check fails, with the reason in lastErrorMessage_; a run
// that reached the walk returns a text, which is empty when no error is left to report.
vb::Variant CWebLanguageConvert::ConvertCode(const std::string& InputFolder,
                                             const std::string& OutputFolder,
                                             const std::string& Language,
                                             const std::string& LogFolder) {
    lastErrorMessage_.clear();
    firstError_.clear();
    filesAnalyzed_ = filesConverted_ = totalMarkers_ = 0;
    language_ = Language;
    std::error_code ec;
    const fs::path input = fs::canonical(InputFolder, ec);
    if (ec || !fs::is_directory(input)) {
        lastErrorMessage_ = "The input folder '" + InputFolder + "' does not exist.";
        return {};
    }
    const fs::path output = fs::canonical(OutputFolder, ec);
    if (ec || !fs::is_directory(output)) {
        lastErrorMessage_ = "The output folder '" + OutputFolder + "' does not exist.";
        return {};
    }
    // Tested both ways: an output folder inside the input would be walked as source, and an input
    // folder inside the output could be overwritten. Both paths are canonical, so links cannot
    // hide the overlap.
    if (Within(output, input) || Within(input, output)) {
        lastErrorMessage_ = "The output folder '" + OutputFolder +
                            "' may be neither the input folder, nor inside it, nor hold it.";
        return {};
    }
    outputRoot_ = output;

    OpenLanguageColumn(Language);
    const vb::Date start = host::Now();
    logFilename_ =
        (fs::path(LogFolder) / ("TAVOConvLog-" + vb::Format(vb::Variant(start), "yyyy-mm-dd") +
                                "-" + vb::Format(vb::Variant(start), "hms") + ".TXT"))
            .string();
    if (!fs::is_directory(LogFolder, ec)) {
        fs::create_directory(LogFolder, ec);
        if (ec) {
            lastErrorMessage_ =
                "Unable to create the log folder '" + LogFolder + "': " + ec.message();
            return {};
        }
    }
    ConvertFolder(input, output);
    translations_.reset();
    return vb::Variant(firstError_.empty() ? lastErrorMessage_ : firstError_);
}

std::vector<std::string> CWebLanguageConvert::GetLanguages() {
    lastErrorMessage_.clear();
    if (!conn_) {
        lastErrorMessage_ = NoConnection;
        return {};
    }
    std::string table;
    if (!TableName(table, lastErrorMessage_)) return {};
    try {
        // Only the column names of this row are used, yet the row must exist: without it the call
        // fails with error 3021.
        auto row = conn_->Execute("SELECT * FROM " + table + " WHERE StringName = 'LOGIN'");
        if (row->Eof())
            throw vb::RuntimeError(
                3021, "Either BOF or EOF is True, or the current record has been deleted.");
        const long columns = row->Fields().Count();
        // One slot for each column but one, which allows for StringName. Columns StringName, ENG,
        // fra and Remarks give three slots and the result ENG, FRA and an empty string, since
        // Remarks is not three characters long.
        std::vector<std::string> codes(static_cast<std::size_t>(std::max(columns - 1, 0L)));
        std::size_t next = 0;
        for (long c = 0; c < columns && next < codes.size(); ++c) {
            const std::string& name = row->Fields(c).Name();
            if (vb::Len(name) == 3) codes[next++] = vb::UCase(name);
        }
        return codes;
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = ErrText(e, conn_.get());
        return {};
    }
}

}  // namespace tavo
