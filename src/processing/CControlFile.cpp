/*
 * Holds a control file as a list of text lines that are looked up and changed by the keyword they
 * begin with. `LoadFile` fills the list, the keyword methods change it in memory only, and
 * `SaveFile` or `SaveTogether` writes it through a temporary file renamed over the real one. Two
 * further copies steer the save: `readLines_` tells whether anything was changed here, and
 * `storedLines_` whether the file on disk was changed by someone else. A load that failed blocks
 * later saves.
 */
#include "processing/CControlFile_p.h"

#include <filesystem>

#include <unistd.h>

#include "processing/MProcessDefinition.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/MReplaceFile.h"
#include "vb/Cp1252.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {

// A deleted line is overwritten with this text and keeps its place in the list; `WrittenLines`
// leaves it out of the file.
const std::string CControlFile::DeletedMarker = "**DELETED**";

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// `value` is set only when the result is true. Text that looks numeric can still fail in the
// conversion, for instance by overflow, and that error becomes false here, so callers put in their
// own default.
bool ControlFileLong(const std::string& text, long& value) {
    if (!vb::IsNumericText(text)) return false;
    try {
        value = vb::CLng(vb::Variant(text));
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

// Walks the text one UTF-8 character at a time, taking the length from the lead byte: 0xE2, for
// example, starts three bytes. A character whose conversion comes back as "?" has no place in the
// file's code page and is listed once. A real question mark is ASCII and is never tested.
std::string UnstorableCharacters(const std::string& text) {
    if (vb::IsAscii(text)) return {};
    std::string bad;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is shortened, so the walk stays inside it.
        if (i + len > text.size()) len = text.size() - i;
        const std::string character = text.substr(i, len);
        if (len > 1 || lead >= 0x80) {
            const std::string stored = vb::Utf8ToCp1252(character);
            if (stored == "?" && bad.find(character) == std::string::npos) bad += character;
        }
        i += len;
    }
    return bad;
}

// `lines_` is filled from the member `rules_`, as the parameter has been moved from by then;
// `rules_` must therefore stay declared before `lines_`. Until a load, the object holds the
// default lines.
CControlFile::CControlFile(Rules rules) : rules_(std::move(rules)), lines_(rules_.defaultLines) {}

void CControlFile::DefinitionPath(const std::string& value) {
    definitionPath_ = MProcessDefinition::NormalisePath(value);
}

std::string CControlFile::FilePath() const {
    return MProcessDefinition::Folder(definitionPath_, definitionName_) + rules_.fileName;
}

bool CControlFile::Fail(const std::string& text) {
    lastErrorMessage_ = text;
    return false;
}

// Each refusal empties the lines and sets `loadFailed_`, so that values of an earlier definition
// cannot be read or saved under the new name.
bool CControlFile::LoadFile(Missing missing) {
    if (!MProcessDefinition::IsValidName(definitionName_)) {
        lines_.clear();
        loadFailed_ = true;
        return Fail(MProcessDefinition::InvalidNameText(definitionName_));
    }
    if (std::string refusal = MProcessDefinition::FolderRefusal(definitionPath_, definitionName_);
        !refusal.empty()) {
        lines_.clear();
        loadFailed_ = true;
        return Fail(refusal);
    }
    const std::string path = FilePath();
    // Nor is a file read or made through a link into the root.
    if (std::string refusal = MProcessDefinition::ControlFileRefusal(path); !refusal.empty()) {
        lines_.clear();
        loadFailed_ = true;
        return Fail(refusal);
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        lines_ = rules_.defaultLines;
        loadFailed_ = false;
        // The defaults count as read, so a file kept missing is not created by a save unless a
        // value was changed.
        readLines_ = lines_;
        if (missing == Missing::WriteDefaults) {
            // The file is known to be gone, so the older copy is dropped before the defaults are
            // written; `CommitStaged` sets both members anew.
            stored_ = false;
            storedLines_.clear();
            if (!lines_.empty()) WriteLines();
        }
        // Kept missing, a file read or written here before stays known as
        // stored: a save of changed lines then says it was removed.
        return true;
    }
    // Emptied before the open, so a failure leaves no lines of an earlier load behind.
    lines_.clear();
    CTextFileReaderScrRun reader;
    if (!reader.FileOpen(path)) {
        loadFailed_ = true;
        return Fail("Unable to open control file '" + path + "': " + reader.LastErrorMessage());
    }
    long lineNumber = 0;
    while (!reader.AtEOF()) lines_.push_back(reader.ReadLine(lineNumber));
    reader.FileClose();
    loadFailed_ = false;
    readLines_ = lines_;
    storedLines_ = lines_;
    stored_ = true;
    return true;
}

// Reads through the same reader as `LoadFile`, so that both lists are split into lines alike and
// can be compared directly. False means the file is absent or cannot be opened.
bool CControlFile::ReadStoredLines(std::vector<std::string>& lines) const {
    lines.clear();
    std::error_code ec;
    if (!std::filesystem::exists(FilePath(), ec)) return false;
    CTextFileReaderScrRun reader;
    if (!reader.FileOpen(FilePath())) return false;
    long lineNumber = 0;
    while (!reader.AtEOF()) lines.push_back(reader.ReadLine(lineNumber));
    reader.FileClose();
    return true;
}

bool CControlFile::Changed() const {
    return lines_ != readLines_;
}

// Returns the reason a save must not go ahead, or "" when it may. It writes nothing, which lets
// `SaveTogether` ask every file before touching one.
std::string CControlFile::SaveRefusal() const {
    if (!MProcessDefinition::IsValidName(definitionName_))
        return MProcessDefinition::InvalidNameText(definitionName_);
    if (std::string refusal = MProcessDefinition::FolderRefusal(definitionPath_, definitionName_);
        !refusal.empty())
        return refusal;
    const std::string path = FilePath();
    if (std::string refusal = MProcessDefinition::ControlFileRefusal(path); !refusal.empty())
        return refusal;
    if (loadFailed_)
        return "Control file '" + path + "' could not be loaded, so it is not overwritten.";
    // With nothing to write, the checks against the disk are skipped: another user's change does
    // not matter to a file that stays as it is.
    if (lines_.empty() || !Changed()) return {};
    if (std::string refused = MReplaceFile::Refusal(path); !refused.empty())
        return "Unable to save control file '" + path + "': " + refused;
    // Another user's changes since this file was read are never written over,
    // nor is a file another user removed made again.
    if (stored_) {
        std::vector<std::string> now;
        if (!ReadStoredLines(now))
            return "The control file '" + path +
                   "' was removed by another user since it was read, and is not made again: "
                   "open the definition again to edit it as it is now.";
        if (now != storedLines_)
            return "The control file '" + path +
                   "' was changed by another user since it was read, and is not saved over "
                   "their changes: open the definition again to edit it as it is now.";
    }
    // A trial run, so that characters that cannot be saved are reported before a temporary file is
    // made.
    std::vector<std::string> written;
    std::string error;
    if (!WrittenLines(written, error)) return error;
    return {};
}

bool CControlFile::SaveFile() {
    if (std::string refusal = SaveRefusal(); !refusal.empty()) return Fail(refusal);
    if (lines_.empty() || !Changed()) return true;
    return WriteLines();
}

// Works in three passes: ask all files for a refusal, write all temporary files, then rename them.
// A failure in the first two leaves every control file as it was. Renames cannot be undone, so
// `renamed` tells how many went through: if the second of three changed files fails, `renamed` is
// 1 and `failed` is 1, an index from 0. `failed` is set only when the result is false.
bool CControlFile::SaveTogether(const std::vector<CControlFile*>& files, std::size_t& failed,
                                std::size_t& renamed) {
    renamed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::string refusal = files[i]->SaveRefusal(); !refusal.empty()) {
            failed = i;
            return files[i]->Fail(refusal);
        }
    }
    // An empty name marks a file without changes; the rename pass and `discard` both skip it.
    std::vector<std::string> staged(files.size());
    auto discard = [&staged](std::size_t from) {
        for (std::size_t j = from; j < staged.size(); ++j)
            if (!staged[j].empty()) ::unlink(staged[j].c_str());
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        CControlFile& file = *files[i];
        if (file.lines_.empty() || !file.Changed()) continue;
        if (!file.Stage(staged[i])) {
            staged[i].clear();
            discard(0);
            failed = i;
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (staged[i].empty()) continue;
        if (!files[i]->CommitStaged(staged[i])) {
            // Files before this one have already been renamed, so only the temporary files after
            // it are removed here.
            discard(i + 1);
            failed = i;
            return false;
        }
        ++renamed;
    }
    return true;
}

bool CControlFile::WrittenLines(std::vector<std::string>& written, std::string& error) const {
    written.clear();
    written.reserve(lines_.size());
    for (const std::string& line : lines_) {
        if (line == DeletedMarker || (rules_.dropEmptyLines && line.empty())) continue;
        const std::string bad = UnstorableCharacters(line);
        if (!bad.empty()) {
            error = "Unable to save control file '" + FilePath() + "': line " +
                    std::to_string(written.size() + 1) +
                    " holds characters that cannot be saved: " + bad;
            return false;
        }
        written.push_back(line);
    }
    return true;
}

bool CControlFile::WriteLines() {
    std::string temporary;
    return Stage(temporary) && CommitStaged(temporary);
}

bool CControlFile::Stage(std::string& temporary) {
    std::vector<std::string> written;
    std::string error;
    if (!WrittenLines(written, error)) return Fail(error);
    // The lines go to a temporary file of their own, with the control file's
    // permission bits from the start, renamed over the control file once
    // written (MReplaceFile::Commit).
    if (!MReplaceFile::MakeTemporary(FilePath(), rules_.newFileMode, temporary, error))
        return Fail("Unable to save control file '" + FilePath() + "': " + error);
    // Only an open failure gets the file name put in front here; a write failure's text is passed
    // on as it came. Both go on to remove the temporary file.
    switch (MReplaceFile::WriteLines(temporary, written, rules_.newFileMode, error)) {
        case MReplaceFile::Failure::None:
            return true;
        case MReplaceFile::Failure::Open:
            error = "Unable to save control file '" + FilePath() + "': " + error;
            break;
        case MReplaceFile::Failure::Write:
            break;
    }
    ::unlink(temporary.c_str());
    return Fail(error);
}

bool CControlFile::CommitStaged(const std::string& temporary) {
    std::string error;
    if (!MReplaceFile::Commit(temporary, FilePath(), error)) return Fail(error);
    // From here `Changed` is false until the next edit, so a second save writes nothing.
    readLines_ = lines_;
    // As a reader sees the file, which is what a later save compares.
    if (!ReadStoredLines(storedLines_)) {
        // If the file cannot be read back, the lines just written stand in for it.
        std::string ignored;
        WrittenLines(storedLines_, ignored);
    }
    stored_ = true;
    return true;
}

bool CControlFile::StartsWith(const std::string& line, const std::string& prefix) const {
    if (line.size() < prefix.size()) return false;
    if (!rules_.ignoreCase) return line.compare(0, prefix.size(), prefix) == 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Upper(line[i]) != Upper(prefix[i])) return false;
    return true;
}

// Without `keywordEndsAtBlank` a keyword also matches as the beginning of a longer word: "TEST"
// matches "TESTER". With it, the keyword must be followed by a blank or the end of the line.
bool CControlFile::Matches(const std::string& line, const std::string& keyword) const {
    if (!StartsWith(line, keyword)) return false;
    return !rules_.keywordEndsAtBlank || line.size() == keyword.size() ||
           line[keyword.size()] == ' ';
}

// The first matching line wins, and blanks before the value are skipped. `found` tells a keyword
// without a value from one that is absent, since both return "".
std::string CControlFile::GetKeywordValue(const std::string& keyword, bool* found) const {
    if (found) *found = false;
    for (const std::string& line : lines_) {
        if (!Matches(line, keyword)) continue;
        if (found) *found = true;
        const std::size_t start = line.find_first_not_of(' ', keyword.size());
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

// Replaces the first matching line in place, or appends one. An empty value deletes the line, and
// adds nothing when there is none. Under `commaJoinsValue`, "ACCOUNT FIELD1," and "A,0,8" join
// without a blank to "ACCOUNT FIELD1,A,0,8". A deleted line no longer matches, so setting its
// keyword again appends at the end.
void CControlFile::SetKeywordValue(const std::string& keyword, const std::string& value) {
    const std::string separator =
        (rules_.commaJoinsValue && !keyword.empty() && keyword.back() == ',') ? "" : " ";
    for (std::string& line : lines_) {
        if (!Matches(line, keyword)) continue;
        line = value.empty() ? DeletedMarker : keyword + separator + value;
        return;
    }
    if (!value.empty()) lines_.push_back(keyword + separator + value);
}

void CControlFile::DeleteLinesWhere(const std::function<bool(const std::string&)>& test) {
    for (std::string& line : lines_)
        if (test(line)) line = DeletedMarker;
}

}  // namespace tavo
