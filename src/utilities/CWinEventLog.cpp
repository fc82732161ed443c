/*
 * Writes and reads events of the Application log and registers event sources, on top of
 * win::EventLog and win::Registry. LogStrings and LogEvent each reject empty input and pass one
 * text to Log, which masks passwords before reporting the record. ReadEvents opens a reader, packs
 * its arguments into a filter and lets CEventLogScan fill the caller's list. Both registration
 * methods share Register, which writes a file value and a count and reads each back. A false
 * return comes with a reason in lastError_, but success leaves older text there, so callers must
 * go by the return value.
 */
#include "utilities/CWinEventLog.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "utilities/CEventLogScan.h"
#include "utilities/CSysMessage.h"
#include "win/EventLog.h"
#include "win/Process.h"
#include "win/Registry.h"

namespace tavo {
namespace {

constexpr const char* Masked = "********";

// Tested on the character before a possible key, so that the PWD at the end of MYPWD is not taken
// for a key of its own.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// `key` must be in upper case, because only the text is folded. The length test comes first so
// that the loop cannot index past the end.
bool KeyAt(const std::string& text, std::size_t at, const std::string& key) {
    if (at + key.size() > text.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != key[i]) return false;
    }
    return true;
}

/// The end of a connection-string value that starts at `at`: a braced or
/// quoted value ends after its closing mark, any other at ";" or the line's end.
std::size_t ValueEnd(const std::string& text, std::size_t at) {
    if (at < text.size() && (text[at] == '{' || text[at] == '"' || text[at] == '\'')) {
        const char close = text[at] == '{' ? '}' : text[at];
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] != close) continue;
            // A doubled closing mark is an escaped one inside the value: in "{a}}b};" the pair
            // after "a" is skipped and the value ends after the last brace, at index 6.
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        // Without a closing mark the whole remainder counts as the value, so it is masked rather
        // than shown.
        return text.size();
    }
    std::size_t end = text.find_first_of(";\r\n", at);
    return end == std::string::npos ? text.size() : end;
}

/// The text with the values of PWD=, Password= and TAVOPWD= masked, so that
/// a connection string quoted in an event never carries its password.
std::string RedactPasswords(const std::string& text) {
    static const std::string Keys[] = {"TAVOPWD", "PASSWORD", "PWD"};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool masked = false;
        if (i == 0 || !IsNameChar(text[i - 1])) {
            for (const auto& key : Keys) {
                if (!KeyAt(text, i, key)) continue;
                std::size_t eq = i + key.size();
                while (eq < text.size() && text[eq] == ' ') ++eq;
                // A key with no "=" after it, as in "password expired", is ordinary text and is
                // copied unchanged.
                if (eq >= text.size() || text[eq] != '=') continue;
                std::size_t value = eq + 1;
                while (value < text.size() && text[value] == ' ') ++value;
                // The key, "=" and blanks are kept as written and only the value is replaced. The
                // ";" that ends it is left for the next rounds to copy: "Pwd = abc;DB=x" becomes
                // "Pwd = ********;DB=x".
                out.append(text, i, value - i);
                out += Masked;
                i = ValueEnd(text, value);
                masked = true;
                break;
            }
        }
        if (!masked) out += text[i++];
    }
    return out;
}

std::string Hex(long code) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(code));
    return buf;
}

// The range of a signed 16-bit integer. Log checks it before casting to uint16_t, which would
// silently drop higher bits: 32768 is refused, while -1 passes and is stored as 65535.
bool FitsInteger(long v) {
    return v >= -32768 && v <= 32767;
}

}  // namespace

// Register and EventMessageFile both build their key here, so that the one finds what the other
// wrote.
std::string CWinEventLog::SourceKey(const std::string& applicationName) {
    return "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + applicationName + "\\";
}

bool CWinEventLog::LogStrings(long EventCategory, WinEventLogTypes EventType, long EventID) {
    // Only the number of lines counts: a single empty line passes and logs an empty text, whereas
    // LogEvent refuses an empty message.
    if (strings_.empty()) {
        lastError_ = "There are no strings to log.";
        return false;
    }
    std::string text;
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += strings_[i];
    }
    return Log(text, EventCategory, EventType, EventID, /*joined=*/true);
}

bool CWinEventLog::LogEvent(const std::string& Msg, long EventCategory, WinEventLogTypes EventType,
                            long EventID) {
    if (Msg.empty()) {
        lastError_ = "The message string is empty.";
        return false;
    }
    return Log(Msg, EventCategory, EventType, EventID, /*joined=*/false);
}

// `joined` affects only the error text: LogStrings gets the hexadecimal code in front of the
// system message, LogEvent the message alone.
bool CWinEventLog::Log(const std::string& text, long category, long type, long id, bool joined) {
    if (!FitsInteger(category) || !FitsInteger(type)) {
        lastError_ = "Error #6: Overflow";
        return false;
    }
    win::EventRecord record;
    record.eventType = static_cast<uint16_t>(type);
    record.category = static_cast<uint16_t>(category);
    record.eventId = static_cast<uint32_t>(id);
    record.source = applicationName_;
    // Masking sits in this shared step so that both public logging methods go through it.
    record.strings.push_back(RedactPasswords(text));
    bool opened = false;
    long rc = win::EventLog::Report(win::EventLog::Application, std::move(record), &opened);
    if (rc == win::EvtOk) return true;
    if (!opened) {
        lastError_ = "Unable to open event source: " + CSysMessage::GetMessage(rc);
    } else if (joined) {
        lastError_ = "Error #" + Hex(rc) + ": " + CSysMessage::GetMessage(rc);
    } else {
        lastError_ = CSysMessage::GetMessage(rc);
    }
    return false;
}

bool CWinEventLog::ReadEvents(long Category, long EventType, long EventID, bool ReverseOrder,
                              vb::Date OldestDate, std::vector<WinEventLogRecord>& ListRet,
                              long& ListCntRet) {
    // The results are reset before the log is opened, so a failed open leaves an empty list and
    // not the records of an earlier read.
    ListCntRet = 0;
    ListRet.clear();
    std::unique_ptr<win::IEventLogReader> reader;
    long rc = win::EventLog::Open(machineName_, win::EventLog::Application, reader);
    if (rc == win::EvtMachineUnavailable) {
        lastError_ = "The event log on machine '" + machineName_ +
                     "' is not available. The machine may be offline.";
        return false;
    }
    if (rc != win::EvtOk) {
        lastError_ = CSysMessage::GetMessage(rc);
        return false;
    }
    CEventLogScan::Filter filter;
    filter.applicationName = applicationName_;
    filter.category = Category;
    filter.eventType = EventType;
    filter.eventId = EventID;
    filter.reverseOrder = ReverseOrder;
    filter.oldestDate = OldestDate;
    rc = CEventLogScan::Run(*reader, filter, ReadProgress, ListRet);
    // The count is set before rc is examined, so a cancelled or failed scan still reports the
    // records it matched.
    ListCntRet = static_cast<long>(ListRet.size());
    if (rc == 0) return true;
    if (rc == -1) {
        lastError_ = "User cancelled scan of event log.";
        return false;
    }
    // Text already present, even from an earlier call, stays in front of the new reason.
    if (!lastError_.empty()) lastError_ += "; ";
    lastError_ += CSysMessage::GetMessage(rc);
    return false;
}

// The results of SetValue are not looked at; reading the value back decides success. The file
// value goes first: if it fails, the count is not written, and if the count fails, the file value
// stays.
bool CWinEventLog::Register(const char* fileValue, const char* fileLabel, const std::string& file,
                            const char* countValue, const char* countLabel, long count) {
    if (applicationName_.empty()) {
        lastError_ = "Application name not specified.";
        return false;
    }
    const std::string key = SourceKey(applicationName_);
    const bool local = win::Registry::IsLocalMachine(machineName_);
    auto failed = [&](const char* label) {
        lastError_ =
            std::string("Unable to update the ") + label + " registry entry; SubKey='" + key + "'";
        return false;
    };

    win::RegData read;
    if (local) {
        win::Registry::SetValue(win::Hive::LocalMachine, key,
                                win::RegData::String(fileValue, file, win::RegType::ExpandSZ));
    }
    // For another machine nothing is written or queried, and the call fails here with the file
    // label.
    if (!local || win::Registry::QueryValue(win::Hive::LocalMachine, key, fileValue, read) != 0 ||
        read.text != file) {
        return failed(fileLabel);
    }
    // The count is written and compared in the same unsigned form, so -1 is stored as 4294967295
    // and still matches.
    const auto dword = static_cast<uint32_t>(count);
    if (local) {
        win::Registry::SetValue(win::Hive::LocalMachine, key,
                                win::RegData::DWord(countValue, dword));
    }
    if (!local || win::Registry::QueryValue(win::Hive::LocalMachine, key, countValue, read) != 0 ||
        read.type != win::RegType::DWord || read.dword != dword) {
        return failed(countLabel);
    }
    return true;
}

bool CWinEventLog::RegisterCategoryMessageFile(const std::string& CategoryFile, long CategoryCnt) {
    return Register("CategoryMessageFile", "CategoryFile", CategoryFile, "CategoryCount",
                    "CategoryCount", CategoryCnt);
}

bool CWinEventLog::RegisterEventMessageFile(const std::string& EventMessageFile,
                                            long TypesSupported) {
    return Register("EventMessageFile", "EventMessageFile", EventMessageFile, "TypesSupported",
                    "TypesSupported", TypesSupported);
}

std::string CWinEventLog::EventMessageFile() {
    if (applicationName_.empty()) {
        lastError_ = "Application name not specified.";
        return "";
    }
    if (!win::Registry::IsLocalMachine(machineName_)) {
        lastError_ = CSysMessage::GetMessage(win::RegBadNetPath);
        return "";
    }
    win::RegData read;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, SourceKey(applicationName_),
                                  "EventMessageFile", read) != 0) {
        // A missing value is not treated as an error: lastError_ keeps whatever it held.
        return "";
    }
    // Register stores the path as an ExpandSZ value, so its variables are resolved at reading
    // time.
    return win::Process::ExpandEnvironmentStrings(read.text);
}

}  // namespace tavo
