#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vb/Variant.h"

namespace tavo {

namespace ado {
class Connection;
}

/// Makes a translated copy of the reporting web site: copies a folder tree
/// into another folder and, in every page file (a name whose last three
/// characters, upper-cased, occur in "ASP,STM,ASA,.JS"), replaces each marker
/// `TAVOSpeak` + `"name"` + one character by the name's text in one language
/// of the Language table ("StringName" and one column per three-character
/// language code). Counts what it did and appends every step to a log file
/// "TAVOConvLog-<yyyy-mm-dd>-<hms>.TXT" in the log folder.
///
/// The Language table is reached with the object prefix of the lent
/// connection's data source (the "TAVODBObjectPrefix" of its connection
/// string); a prefix that is no plain SQL name fails the read with a text.
///
/// A page file is read as UTF-8 past a byte-order mark; else in the encoding
/// it declares (an ASP code page, an HTML meta charset: vb::DeclaredEncodingOf),
/// as the web server and the browser read it; a page that declares nothing as
/// UTF-8 when its bytes are well-formed UTF-8 beyond ASCII, else as
/// Windows-1252. It is written in the same form (its mark kept; a translation
/// that a declared Windows-1252 cannot hold fails the page), except that a
/// page that declares nothing is written in UTF-8 behind the mark where its
/// Windows-1252 bytes would read as UTF-8 or cannot hold a translation, so it
/// reads back as written. Lines end at CR LF, CR or LF and are written with
/// CR LF. Folders and files are walked in name order;
/// symbolic links are skipped (and logged); a folder whose name begins with
/// "_" is created empty. Each page is written through a temporary file in its
/// output folder and renamed into place.
class CWebLanguageConvert {
  public:
    /// What the scan of one line found.
    struct LineScan {
        std::string line;                   ///< the line with its markers replaced
        int markers = 0;                    ///< markers with a quoted name
        std::vector<std::string> logLines;  ///< the errors of the line
    };
    /// The text of a name; "" for none. It may add log lines.
    using Translate =
        std::function<std::string(const std::string& name, std::vector<std::string>& log)>;

    /// Scans one line (UTF-8): markers after "ID=" are not translated; a
    /// marker without a quote after it, or with no closing quote, is logged
    /// with `lineNumber` and skipped; a marker whose closing quote ends the
    /// line is counted and left; a marker without a translation is left. After
    /// a replacement the scan goes on after the inserted text.
    static LineScan ScanLine(const std::string& line, long lineNumber, const Translate& translate);

    /// True for a three-character code of letters, digits and "_", the only
    /// codes that go into the translations' statement.
    static bool IsLanguageCode(const std::string& code);

    CWebLanguageConvert();
    ~CWebLanguageConvert();

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The last lookup's error, or of the run's steps (see ConvertCode).
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    const std::string& LogFilename() const { return logFilename_; }
    /// The counters of the last run, at most 32,767.
    int16_t FilesAnalyzed() const;
    int16_t FilesConverted() const;
    int16_t TotalTAVOSpeaks() const;

    /// Runs one conversion. Returns Empty when the run could not start (the
    /// input folder is missing, the output folder is missing, is the input
    /// folder, lies inside it or holds it, the log folder cannot be made);
    /// else the first error of the translations' read or of the walk, or when
    /// there was none the last lookup's error, or "".
    vb::Variant ConvertCode(const std::string& InputFolder, const std::string& OutputFolder,
                            const std::string& Language, const std::string& LogFolder);

    /// The language codes of the table's "LOGIN" row: the three-character
    /// column names upper-cased, in column order, in an array from 0 to the
    /// number of columns - 2 (left-over elements ""). An empty array, with the
    /// reason in LastErrorMessage, on a failure.
    std::vector<std::string> GetLanguages();

  private:
    /// The Language table's name with the connection's prefix; false with
    /// the reason in `error` for a prefix that is no plain SQL name.
    bool TableName(std::string& name, std::string& error) const;
    struct Translation {
        std::optional<std::string> text;  ///< nullopt: the column holds Null
    };
    void OpenLanguageColumn(const std::string& Language);
    std::string TranslateName(const std::string& name, std::vector<std::string>& log);
    void ConvertFolder(const std::filesystem::path& folder, const std::filesystem::path& output);
    void ConvertFile(const std::filesystem::path& file, const std::filesystem::path& output);
    void CopyFileOver(const std::filesystem::path& source, const std::filesystem::path& target);
    void WriteLogLine(const std::string& text);
    void NoteError(const std::string& text);

    std::shared_ptr<ado::Connection> conn_;
    std::string tableName_;
    std::string lastErrorMessage_;
    std::string firstError_;
    std::string logFilename_;
    std::string language_;
    std::filesystem::path outputRoot_;
    int32_t filesAnalyzed_ = 0, filesConverted_ = 0, totalMarkers_ = 0;
    std::optional<std::unordered_map<std::string, Translation>> translations_;
};

}  // namespace tavo
