#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo {

/// One data-source file of the driver manager (`odbc.ini`), read whole and
/// written whole.
///
/// Reading follows the driver manager's own reading of the file, so that what
/// this class reports is what a connection uses:
/// - a line is read in pieces of at most `MaxLineBytes` bytes, each piece a
///   line of its own;
/// - a blank line, or one whose first character after blanks is "#" or ";",
///   is a comment;
/// - "[" (after blanks) opens a section named by the trimmed text up to "]"
///   or the line's end;
/// - any other line is "key=value", both trimmed, up to the first "="; a line
///   without "=" is a key with an empty value;
/// - before the first section only comments and a section line starting in
///   the first column are allowed: any other line makes the whole file
///   unreadable to the driver manager, and this class then reports no
///   sections (`Readable` false) and refuses to save it.
/// Names are compared without regard to ASCII letter case; of two sections
/// (or keys) of one name the first counts.
///
/// Saving writes the whole text to a new file in the same folder, flushes it
/// to disk, renames it over the file and flushes the folder, so a kill at any
/// moment leaves either the old file or the new one; a file that is a
/// symbolic link is written through it (the file it names is replaced, the
/// link stays). Lines no change touched are written as they were read,
/// comments included.
class COdbcIniFile {
  public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    /// The longest line the driver manager reads whole, in bytes.
    static constexpr std::size_t MaxLineBytes = 999;
    /// The section that lists the data sources with their drivers.
    static constexpr const char* DataSourcesSection = "ODBC Data Sources";

    /// The file the driver manager reads for system (`system` true) or user
    /// data sources, as it finds them: "odbc.ini" in the folder ODBCSYSINI
    /// named at its first question in this process (else its own folder,
    /// /etc as built here); the file ODBCINI names, else ".odbc.ini" in the
    /// account's home folder of the password database, whatever HOME says.
    static std::string PathOf(bool system);

    /// The system or user file as it is now; a file that cannot be read reads
    /// as an empty one.
    static COdbcIniFile Read(bool system);

    /// Makes the driver manager of this process (and the drivers, which ask
    /// it) read every value of the files anew at its next question. It keeps
    /// each value it has read for about 20 seconds and forgets them sooner
    /// only when it writes a file itself, so a connection made just after
    /// another program changed an entry (its port, its database file) would
    /// take the old values. It is made to write a scratch file of the
    /// temporary folder (else of the user file's folder), which is removed;
    /// when none can be made, nothing changes.
    static void ForgetValuesRead();

    /// Why `text` cannot be a section name, key or value of the file ("" when it
    /// can): a line feed or a carriage return would break the line into others.
    /// `what` names it in the text ("The data source name", "The value of 'X'").
    static std::string RefusalOf(const std::string& what, const std::string& text);

    /// Reads `path`. A missing file reads as an empty one. False, with the
    /// reason in LastErrorMessage, when the file exists but cannot be read (or
    /// is no regular file); the object is then empty.
    bool Load(const std::string& path);

    const std::string& Path() const { return path_; }
    /// Whether the driver manager can read the file (see the class comment).
    bool Readable() const { return readable_; }
    const std::string& LastErrorMessage() const { return lastError_; }

    /// The section names in file order, without "ODBC Data Sources"; none when
    /// the file is not Readable.
    std::vector<std::string> SectionNames() const;
    /// Whether the file has a section of that name.
    bool HasSection(const std::string& section) const;
    /// The keys and values of the first section of that name, in file order;
    /// none when it is missing.
    Entries Section(const std::string& section) const;
    /// The value of the first key of that name in the first section of that
    /// name; "" when either is missing.
    std::string Value(const std::string& section, const std::string& key) const;
    /// Whether a section holds a password ("PWD" or "Password" key with a
    /// value; keys compared trimmed and without regard to letter case).
    bool HoldsPassword() const;

    /// Replaces the keys of the first section of that name by `entries`
    /// (comment lines between its keys go with them), or adds the section at
    /// the end of the file.
    void ReplaceSection(const std::string& section, const Entries& entries);
    /// Removes every section of that name with all its lines. The section
    /// line of a section that then comes first is written from the first
    /// column, as the driver manager reads it only so.
    void RemoveSection(const std::string& section);
    /// Sets the key of that name in the first section of that name: the one
    /// of exactly that name (letter case included), else the first of that
    /// name in any letter case; or adds the key at the end of the section (and
    /// the section when missing).
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    /// Adds the key at the end of the keys of the first section of that name
    /// (and the section when missing), beside any key of that name the section
    /// holds: a key the section holds in another letter case is not changed,
    /// and Save then refuses the two.
    void AddValue(const std::string& section, const std::string& key, const std::string& value);
    /// Removes every key of that name from every section of that name.
    void RemoveValue(const std::string& section, const std::string& key);
    /// Removes every key of exactly that name, letter case included, from
    /// every section of that name: a key of that name in another letter case
    /// stays.
    void RemoveExactValue(const std::string& section, const std::string& key);
    /// Sets the value of one key of the first section of that name: the key
    /// at `index` (from 0) of its keys in file order, as `Section` lists
    /// them; its name and the other keys of its name stay. Nothing when the
    /// section has no such key.
    void SetEntryValue(const std::string& section, std::size_t index, const std::string& value);
    /// Removes one key of the first section of that name: the key at `index`
    /// (from 0) of its keys in file order, as `Section` lists them; the other
    /// keys of its name stay. Nothing when the section has no such key.
    void RemoveEntry(const std::string& section, std::size_t index);

    /// Replaces the file by the text of this object in one step. An existing
    /// file keeps its owner, group and permission bits; when it holds a
    /// password and `ownerOnlyWithPassword` is set, its group and other bits
    /// are cleared. A new file is created 0600 when it holds a password, else
    /// 0666 less the umask. Refuses a file the driver manager cannot read, a
    /// line longer than MaxLineBytes, a read-only file, a file whose owner
    /// could not be kept, a changed section with two keys that differ only in
    /// letter case, and a text that would not read back through the
    /// driver manager's own reading (SQLGetPrivateProfileString) with every
    /// section as this object holds it, and the keys and values of every
    /// section changed or added since Load as this object holds them (the
    /// lines of the other sections are written as they were read). False
    /// with the reason in LastErrorMessage; the file is then unchanged. A
    /// temporary file left by a killed save of a process that no longer runs
    /// is removed.
    bool Save(bool ownerOnlyWithPassword);

    /// The whole text Save writes.
    std::string Text() const;

  private:
    /// One line as read: its text, and for a key line its trimmed key and value.
    struct Line {
        std::string text;
        bool isEntry = false;
        std::string key;
        std::string value;
    };
    struct Block {
        std::string name;
        std::string header;
        std::vector<Line> lines;
        /// Whether a change has touched its keys since Load (or added it).
        bool changed = false;
    };

    /// Why the text of this object would not read back through the driver
    /// manager's own reading as this object holds it: every section in order,
    /// and for each changed section that is the first of its name its keys and
    /// the first value of each key; "" when it does. The driver manager goes
    /// through a whole file at each question, so it is asked about files of
    /// `folder` made for it: one of the lines before the first section and the
    /// section lines (which alone make the sections), and one of the changed
    /// sections (whose keys and values follow from their own lines alone); the
    /// key and comment lines of the other sections are as they were read.
    std::string ReadBackMismatch(const std::string& folder, const std::string& name) const;
    /// Why the driver manager would not read the keys of `block` as this
    /// object holds them because two of them differ only in letter case (it
    /// takes them for one and reads the first); "" when none do.
    static std::string KeyOfOneNameTwice(const Block& block);
    /// Why the keys and values the driver manager reads for the section of
    /// `block` in the file `path` (absolute, `size` bytes) are not those of
    /// `block`; "" when they are.
    static std::string KeysMismatch(const std::string& path, std::size_t size, const Block& block);
    /// The section line and lines of a section, each ended by a line feed.
    static std::string BlockText(const Block& block);
    /// The line of the key at `index` of the first section of that name;
    /// nullptr when there is none.
    Line* FindEntry(const std::string& section, std::size_t index, Block*& block);
    Block* Find(const std::string& section);
    const Block* Find(const std::string& section) const;
    Block& FindOrAdd(const std::string& section);

    std::string path_;
    bool readable_ = true;
    std::string lastError_;
    std::vector<Line> preamble_;
    std::vector<Block> blocks_;
};

}  // namespace tavo
