#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavo {

/// The keyword-line mechanism the three control files of a process definition
/// share: the file's lines in memory, the value of a keyword (the first line
/// that begins with it), its change, and the load and atomic save of the file.
/// Each control-file class derives from it and passes its rules.
class CControlFile {
  public:
    struct Rules {
        /// "ProcessCntl.txt", "AcctCntl.txt" or "BillCntl.txt".
        std::string fileName;
        /// Keywords compared upper-cased (the account file).
        bool ignoreCase = false;
        /// A keyword belongs to a line only when a blank or the line's end
        /// follows it (the process file, where "DSN" begins "DSNUID").
        bool keywordEndsAtBlank = false;
        /// No blank between a keyword ending in "," and its value.
        bool commaJoinsValue = false;
        /// Empty lines are left out when the file is written.
        bool dropEmptyLines = false;
        /// Permission bits of a new file; 0 takes the process's umask.
        mode_t newFileMode = 0;
        /// The lines of a new or missing file.
        std::vector<std::string> defaultLines;
    };

    /// The line that stands for a line whose value was set empty; never written.
    static const std::string DeletedMarker;

    const std::string& DefinitionName() const { return definitionName_; }
    void DefinitionName(const std::string& value) { definitionName_ = value; }
    const std::string& DefinitionPath() const { return definitionPath_; }
    /// Appends "/" when missing.
    void DefinitionPath(const std::string& value);
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// What a load does with a control file that is missing.
    enum class Missing {
        /// The default lines are written at once (the result of that write
        /// is not looked at): a new definition gets its files.
        WriteDefaults,
        /// The default lines stand in memory and nothing is written: a
        /// window's refresh shows what is stored and never makes a file again
        /// that another user removed (a save of changed lines then refuses
        /// to, when the file was read or written here before).
        KeepMissing,
    };

    /// Reads the file's lines; a missing file gets the default lines. A
    /// definitions folder, or a definition's own folder, that is the root of
    /// the file system is refused (`MProcessDefinition::FolderRefusal`), as
    /// is a file that is a symbolic link into the root
    /// (`MProcessDefinition::ControlFileRefusal`): nothing is read or written.
    bool LoadFile(Missing missing = Missing::WriteDefaults);
    /// Writes the lines through a temporary file renamed over the control
    /// file, when they changed since the file was read or last written here:
    /// unchanged lines leave the file as it is. A file another program
    /// changed or removed since it was read (or last written here) is refused
    /// when the lines changed: "The control file '<path>' was changed by
    /// another user since it was read, and is not saved over their changes:
    /// open the definition again to edit it as it is now." ("… was removed
    /// …" for a file that is gone), so that neither loses the other's work.
    bool SaveFile();

    /// True when the lines differ from those the file held when it was read
    /// or last written here: what a save writes.
    bool Changed() const;
    /// Why a save would be refused now, with the text SaveFile would give:
    /// an invalid name, a definitions folder or definition folder that is
    /// the root of the file system, a file that is a link into the root, a
    /// file that could not be loaded, a file changed or
    /// removed by another user since it was read, a character Windows-1252
    /// cannot hold, a file that cannot be replaced (read-only, a link that
    /// leads to no file). "" when a save would write, or has nothing to
    /// write.
    std::string SaveRefusal() const;
    /// Saves control files as one: each is checked as SaveFile checks it
    /// before any is written, the changed ones are written to hidden
    /// temporary files beside them, and those are renamed over the files only
    /// once every one was written. False at the first file that is refused or
    /// cannot be written, its index in `failed` and its text in its
    /// `LastErrorMessage`: no file was written then, except when a rename
    /// fails after others were made (`renamed` counts them, in order).
    static bool SaveTogether(const std::vector<CControlFile*>& files, std::size_t& failed,
                             std::size_t& renamed);

    /// The control file's full path.
    std::string FilePath() const;
    /// True when both hold the same lines.
    bool SameLines(const CControlFile& other) const { return lines_ == other.lines_; }

  protected:
    explicit CControlFile(Rules rules);
    ~CControlFile() = default;
    CControlFile(const CControlFile&) = default;
    CControlFile& operator=(const CControlFile&) = default;

    /// The value after the first line of `keyword` (blanks after the keyword
    /// skipped); "" when no line matches. `found` tells whether one did.
    std::string GetKeywordValue(const std::string& keyword, bool* found = nullptr) const;
    /// Replaces the first line of `keyword`, appends one, or (for "") marks
    /// the line deleted.
    void SetKeywordValue(const std::string& keyword, const std::string& value);
    /// Marks every line for which `test` holds as deleted.
    void DeleteLinesWhere(const std::function<bool(const std::string&)>& test);
    /// True when the first characters of `line` equal `prefix` under the
    /// class's letter-case rule (no keyword-end rule).
    bool StartsWith(const std::string& line, const std::string& prefix) const;

    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    bool Matches(const std::string& line, const std::string& keyword) const;
    bool Fail(const std::string& text);
    /// The lines as the file gets them (no deleted lines, and no empty ones
    /// where the file drops them); false with the text when one holds a
    /// character that cannot be saved.
    bool WrittenLines(std::vector<std::string>& written, std::string& error) const;
    /// Writes `lines_` and notes them as the file's.
    bool WriteLines();
    /// Writes `lines_` to a fresh hidden file beside the control file.
    bool Stage(std::string& temporary);
    /// Renames a staged file over the control file and notes the lines as
    /// the file's.
    bool CommitStaged(const std::string& temporary);
    /// The file's lines as they stand now; false when it is gone or unreadable.
    bool ReadStoredLines(std::vector<std::string>& lines) const;

    Rules rules_;
    std::string definitionName_;
    std::string definitionPath_;
    std::string lastErrorMessage_;
    std::vector<std::string> lines_;
    /// `lines_` as read or last written, and the file's lines then: a save
    /// writes only changed lines, and only over the file it read.
    std::vector<std::string> readLines_;
    std::vector<std::string> storedLines_;
    bool stored_ = false;
    bool loadFailed_ = false;
};

/// Numbers read from control files and tables: True with the value (VB
/// conversion to a Long) when `text` is numeric and fits.
bool ControlFileLong(const std::string& text, long& value);

/// The characters of a UTF-8 text that Windows-1252 cannot hold, each once, in
/// the order they appear; "" when every character can be stored.
std::string UnstorableCharacters(const std::string& text);

}  // namespace tavo
