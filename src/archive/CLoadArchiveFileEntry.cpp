/*
 * Handles one archive zip: reads its date range and sequence number from its name, lists the loads
 * it holds, and unpacks or removes the files of a single load. InitializeFromFilename must succeed
 * first, since it sets the folder and name from which FullPath builds the zip's path.
 * ArchiveEntries then reads the contents file through ReadContents and keeps the loads in
 * entries_, which later calls and the lookup by id reuse. ExtractLoad and ExtractLoadRemove derive
 * file names from the load's type and id through the same helpers, so removal targets what
 * extraction wrote. Read and extraction failures leave their reason in lastErrorMessage_.
 */
#include "CLoadArchiveFileEntry.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <istream>
#include <set>

#include "CZipArchiver.h"
#include "MArchiveContents.h"
#include "MArchiveText.h"
#include "MXceedHelper.h"
#include "usage/MLoadTrackingHelper.h"

namespace tavo {
namespace {

using MArchiveText::Upper;

// Empty parts are kept, so "a__b" gives "a", "" and "b", and a text without the separator gives
// one part. The check for four parts in InitializeFromFilename relies on this.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        // At the last part `at` is npos, and the huge length that results is clamped by substr to
        // the end of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

/// The date of a name's date part: year, month and day by character position.
bool NameDate(const std::string& part, vb::Date& out) {
    // Takes "20240131" apart as 2024, 01 and 31. Blanks around a piece are allowed, signs are not,
    // and characters after the eighth are ignored.
    int values[3] = {0, 0, 0};
    const std::size_t pos[3] = {0, 4, 6}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        const std::string piece = pos[k] < part.size() ? part.substr(pos[k], len[k]) : "";
        const auto first = piece.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        const std::string digits = piece.substr(first, piece.find_last_not_of(' ') - first + 1);
        if (!std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            return false;
        // A piece has one to four digits here, so stoi can neither throw nor overflow.
        values[k] = std::stoi(digits);
    }
    try {
        out = vb::DateSerial(values[0], values[1], values[2]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// An empty folder gives the bare name; adding a slash would make it a path from the root.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// An unknown type gives an empty name, which ExtractLoad reports as an error and ExtractLoadRemove
// passes over.
std::string CLoadArchiveFileEntry::FormatFileOf(const std::string& fileType) {
    const std::string type = MLoadTrackingHelper::NormalizeFileType(fileType);
    if (type == "Detail") return "SSFormat_Detail.txt";
    if (type == "Ident") return "SSFormat_Ident.txt";
    if (type == "ResUtil") return "SSFormat_ResUtil.txt";
    if (type == "Summary") return "SSFormat_Summary.txt";
    return {};
}

// Load 42 has its data in "42.txt". ArchiveEntries looks for this name in the zip to decide
// whether a load is listed.
std::string CLoadArchiveFileEntry::DataFileOf(int32_t loadTrackingUID) {
    return std::to_string(loadTrackingUID) + ".txt";
}

// A Summary load 42 has "42_SummaryToDetail.txt" besides "42.txt", an Ident load
// "42_IdentNames.txt". Other types get an empty result, which callers must test before using the
// names.
CLoadArchiveFileEntry::CompanionFiles CLoadArchiveFileEntry::CompanionFilesOf(
    const std::string& fileType, int32_t loadTrackingUID) {
    const std::string type = MLoadTrackingHelper::NormalizeFileType(fileType);
    const std::string id = std::to_string(loadTrackingUID);
    if (type == "Summary") return {"SSFormat_SummaryToDetail.txt", id + "_SummaryToDetail.txt"};
    if (type == "Ident") return {"SSFormat_IdentNames.txt", id + "_IdentNames.txt"};
    return {};
}

std::string CLoadArchiveFileEntry::FullPath() const {
    return Join(archivePath_, fileName_);
}

// Emptying entries_ is what makes ArchiveEntries read the zip again after a change of archive.
void CLoadArchiveFileEntry::Clear() {
    archivePath_.clear();
    fileName_.clear();
    startDate_ = vb::Date::NoDate();
    endDate_ = vb::Date::NoDate();
    sequenceId_ = 0;
    entries_.clear();
    contents_.clear();
    databaseIdentity_.clear();
}

bool CLoadArchiveFileEntry::InitializeFromFilename(const std::string& ArchivePath,
                                                   const std::string& ArchiveFilename) {
    // Clearing first means a refused name leaves no archive set, and ArchiveEntries then gives an
    // empty list without opening a file.
    Clear();
    const auto parts = Split(ArchiveFilename, '_');
    // A name of another pattern is refused without a message; only one that has the pattern but
    // unreadable dates sets lastErrorMessage_.
    if (parts.size() != 4 || Upper(parts[0]) != "TAVOARCHIVE") return false;
    vb::Date start, end;
    if (!NameDate(parts[1], start) || !NameDate(parts[2], end)) {
        lastErrorMessage_ = "The archive file '" + ArchiveFilename +
                            "' has a name whose date places hold no date.";
        return false;
    }
    archivePath_ = ArchivePath;
    fileName_ = ArchiveFilename;
    long long sequence = 0;
    // Reads the leading digits and stops at the first other character, so "003.zip" gives 3. The
    // size test before each step keeps the sum far inside 64 bits.
    for (const char c : parts[3]) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || sequence > INT32_MAX / 10) break;
        sequence = sequence * 10 + (c - '0');
    }
    // A part without leading digits, or with the number 0, counts as sequence 1.
    sequenceId_ = sequence <= 0 || sequence > INT32_MAX ? 1 : static_cast<int32_t>(sequence);
    startDate_ = start;
    endDate_ = end;
    return true;
}

// Appends to contents_, so the caller has to empty it first, as ArchiveEntries does.
bool CLoadArchiveFileEntry::ReadContents(std::set<std::string>& members) {
    CZipArchiver zip;
    zip.SetZipFilename(FullPath());
    const std::string archive = "The archive '" + fileName_ + "' ";
    std::vector<std::string> names;
    if (const int32_t code = zip.ListContents(names); code != ZipResult::Success) {
        lastErrorMessage_ = archive + "cannot be read: " + MXceedHelper::ZipResultText(code);
        return false;
    }
    // Names are stored in upper case; each lookup in `members` must pass its name through Upper
    // too.
    for (const auto& name : names) members.insert(Upper(name));
    if (!members.count(Upper(kContentsFile))) {
        lastErrorMessage_ = archive + "holds no contents file (" + kContentsFile + ").";
        return false;
    }
    // Read in pieces, and no further than the limit: a small archive may
    // hold a contents file that inflates without end.
    bool tooLarge = false;
    const int32_t code = zip.ReadMemberStream(kContentsFile, [&](std::istream& in) {
        char piece[1 << 16];
        // The last read usually comes up short and fails the stream, yet has delivered bytes; the
        // gcount test keeps that final piece.
        while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            // Tested before appending, so contents_ never grows beyond the limit.
            if (contents_.size() + got > kMaxContentsBytes) {
                tooLarge = true;
                return false;
            }
            contents_.append(piece, got);
        }
        return true;
    });
    // Checked before `code`, so that the size is reported as the reason whatever result the
    // stopped read returns.
    if (tooLarge) {
        contents_.clear();
        lastErrorMessage_ = archive + "holds a contents file larger than " +
                            std::to_string(kMaxContentsBytes / (1 << 20)) +
                            " MB; it is not read.";
        return false;
    }
    if (code != ZipResult::Success) {
        // Drops the part that arrived before the failure, so no half-read text stays behind.
        contents_.clear();
        lastErrorMessage_ = archive + "holds a contents file that cannot be read: " +
                            MXceedHelper::ZipResultText(code);
        return false;
    }
    return true;
}

bool CLoadArchiveFileEntry::ArchiveEntries(std::vector<CLoadArchiveEntry>& entries) {
    // The zip is read only while no entries are kept. An archive that yields no loads is therefore
    // read again at each call.
    if (entries_.empty() && !fileName_.empty()) {
        contents_.clear();
        std::set<std::string> members;
        std::vector<CLoadArchiveEntry> read;
        std::string error;
        if (!ReadContents(members)) {
            entries.clear();
            return false;
        }
        if (!MArchiveContents::Read(contents_, read, error, &databaseIdentity_)) {
            lastErrorMessage_ = "The contents file of the archive '" + fileName_ +
                                "' cannot be read: " + error;
            entries.clear();
            return false;
        }
        // Lists only loads whose data file is in the zip; for any other, ExtractLoad would ask for
        // a member that is not there.
        for (auto& entry : read)
            if (members.count(Upper(DataFileOf(entry.LoadTrackingUID()))))
                entries_.push_back(std::move(entry));
    }
    // The caller receives a copy, so changes to its list do not reach the kept entries.
    entries = entries_;
    return true;
}

bool CLoadArchiveFileEntry::GetArchiveEntryByLoadTrackingUID(int32_t LoadTrackingUID,
                                                             CLoadArchiveEntry& ArchiveLoadEntry) {
    std::vector<CLoadArchiveEntry> entries;
    // False means either a failed read, which sets lastErrorMessage_, or an id that is not listed,
    // which sets nothing. In both cases ArchiveLoadEntry is unchanged.
    if (!ArchiveEntries(entries)) return false;
    for (const auto& entry : entries) {
        if (entry.LoadTrackingUID() != LoadTrackingUID) continue;
        entry.Clone(ArchiveLoadEntry);
        return true;
    }
    return false;
}

bool CLoadArchiveFileEntry::ExtractLoad(const CLoadArchiveEntry& LoadArchiveEntry,
                                        const std::string& ExtractPath,
                                        std::string& FormatFilename, std::string& LoadFilename) {
    lastErrorMessage_.clear();
    const std::string format = FormatFileOf(LoadArchiveEntry.FileType());
    // Refused before the zip is touched; both output names then keep what the caller had in them.
    if (format.empty()) {
        lastErrorMessage_ = "Unknown file type '" + LoadArchiveEntry.FileType() + "' of load #" +
                            std::to_string(LoadArchiveEntry.LoadTrackingUID()) +
                            ": no format file reads its data.\r\n";
        return false;
    }
    CZipArchiver zip;
    // Each member passed over, with its reason, follows the result text.
    std::string skipped;
    zip.SkippingFile = [&skipped](const std::string& name, int32_t reason) {
        skipped += name + ": " + CZipArchiver::SkippingReasonText(reason) + "\r\n";
    };
    zip.SetFilesToProcess("");
    zip.SetZipFilename(FullPath());
    zip.SetUnzipToFolder(ExtractPath);
    // The output names carry no folder, and they are set before unpacking, so they are filled even
    // when Unzip fails.
    LoadFilename = DataFileOf(LoadArchiveEntry.LoadTrackingUID());
    zip.AddFilesToProcess(LoadFilename);
    FormatFilename = format;
    zip.AddFilesToProcess(FormatFilename);
    int32_t code = zip.Unzip();
    const CompanionFiles companion =
        CompanionFilesOf(LoadArchiveEntry.FileType(), LoadArchiveEntry.LoadTrackingUID());
    // The companion is optional: its absence from the archive still counts as success. It is
    // looked up in the listing first and unpacked in a second run, while a failed listing fails
    // the whole extraction.
    if (code == ZipResult::Success && !companion.empty()) {
        std::vector<std::string> names;
        code = zip.ListContents(names);
        const bool present =
            std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return Upper(name) == Upper(companion.Data); });
        if (code == ZipResult::Success && present) {
            zip.SetFilesToProcess(companion.Data);
            zip.AddFilesToProcess(companion.Format);
            code = zip.Unzip();
        }
    }
    if (code == ZipResult::Success) return true;
    lastErrorMessage_ = MXceedHelper::ZipResultText(code) + "\r\n" + skipped;
    return false;
}

bool CLoadArchiveFileEntry::ExtractLoadRemove(const CLoadArchiveEntry& LoadArchiveEntry,
                                              const std::string& ExtractPath) {
    const std::string format = FormatFileOf(LoadArchiveEntry.FileType());
    // Without this test Join would give the path of the folder itself. The format file's name
    // holds no load id, so removing it also takes it from other loads of the same type unpacked in
    // this folder.
    if (!format.empty()) ::unlink(Join(ExtractPath, format).c_str());
    ::unlink(Join(ExtractPath, DataFileOf(LoadArchiveEntry.LoadTrackingUID())).c_str());
    const CompanionFiles companion =
        CompanionFilesOf(LoadArchiveEntry.FileType(), LoadArchiveEntry.LoadTrackingUID());
    // Tried whether or not the archive held a companion. The results of unlink are ignored, so a
    // file that is not there does no harm and the method returns true in every case.
    if (!companion.empty()) {
        ::unlink(Join(ExtractPath, companion.Data).c_str());
        ::unlink(Join(ExtractPath, companion.Format).c_str());
    }
    return true;
}

}  // namespace tavo
