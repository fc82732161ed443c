#include "utilities/forms/MQtHost.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include "utilities/forms/CTavoHelp.h"
#include "utilities/forms/MShellExecute.h"
#include "win/OpenedProgram.h"

namespace tavo::MQtHost {
namespace {

constexpr int ShellSuccess = 42;

int ShellResultOfSpawnError(int error);
int ShellResultOfExit(int status);

/// The entries of a list separated by ":" (PATH, BROWSER), empty ones too.
std::vector<std::string> ColonList(const std::string& list) {
    std::vector<std::string> entries;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

/// The programs started apart whose guards have not ended yet, and the ends
/// not yet told.
int watchedPrograms = 0;

/// Watches a program started apart from the event loop: `ended` is called with
/// its wait status when it ends (never inside the watch itself), and its guard
/// is collected when everything under it has ended.
void Watch(win::OpenedProgram started, std::function<void(int waitStatus)> ended) {
    auto* notifier =
        new QSocketNotifier(started.news, QSocketNotifier::Read, QCoreApplication::instance());
    ++watchedPrograms;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, started, ended = std::move(ended)]() mutable {
                         int status = 0;
                         for (;;) {
                             switch (win::ReadOpenedProgramEnd(started, status)) {
                                 case win::OpenedProgramNews::NothingYet:
                                     return;
                                 case win::OpenedProgramNews::Ended:
                                     if (ended) {
                                         // Counted until it has been told.
                                         ++watchedPrograms;
                                         QTimer::singleShot(0, QCoreApplication::instance(),
                                                            [tell = std::move(ended), status] {
                                                                tell(status);
                                                                --watchedPrograms;
                                                            });
                                     }
                                     ended = nullptr;
                                     continue;
                                 case win::OpenedProgramNews::Closed:
                                     notifier->setEnabled(false);
                                     notifier->deleteLater();
                                     --watchedPrograms;
                                     return;
                             }
                         }
                     });
}

/// Starts `argv` apart from the window (nothing waits for it) and watches
/// it; `ended` as for Watch. Returns 0, or the errno value that kept it from
/// starting.
int StartApart(const std::vector<std::string>& argv, std::function<void(int waitStatus)> ended) {
    const win::OpenedProgram started = win::StartOpenedProgram(argv);
    if (started.error != 0) return started.error;
    Watch(started, std::move(ended));
    return 0;
}

struct ButtonSet {
    std::array<QMessageBox::StandardButton, 3> buttons;
    int count;
};

ButtonSet ButtonsOf(int style) {
    switch (style & 0x7) {
        case host::vbOKCancel:
            return {{QMessageBox::Ok, QMessageBox::Cancel}, 2};
        case host::vbAbortRetryIgnore:
            return {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, 3};
        case host::vbYesNoCancel:
            return {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3};
        case host::vbYesNo:
            return {{QMessageBox::Yes, QMessageBox::No}, 2};
        case host::vbRetryCancel:
            return {{QMessageBox::Retry, QMessageBox::Cancel}, 2};
        default:
            return {{QMessageBox::Ok}, 1};
    }
}

QMessageBox::Icon IconOf(int style) {
    switch (style & 0x70) {
        case host::vbCritical:
            return QMessageBox::Critical;
        case host::vbQuestion:
            return QMessageBox::Question;
        case host::vbExclamation:
            return QMessageBox::Warning;
        case host::vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

host::MsgBoxResult ResultOfButton(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Cancel:
            return host::vbCancel;
        case QMessageBox::Abort:
            return host::vbAbort;
        case QMessageBox::Retry:
            return host::vbRetry;
        case QMessageBox::Ignore:
            return host::vbIgnore;
        case QMessageBox::Yes:
            return host::vbYes;
        case QMessageBox::No:
            return host::vbNo;
        default:
            return host::vbOK;
    }
}

class QtMessageBox : public host::IMessageBox {
  public:
    host::MsgBoxResult Show(const std::string& prompt, int style,
                            const std::string& title) override {
        auto box = BuildMessageBox(prompt, style, title);
        box->exec();
        return ResultOf(*box);
    }
};

/// Runs the pending events at most every 50 ms: long work offers to yield as
/// often as it likes (a load every 50 records) without paying for the event
/// loop, repaints included, on every offer. The first offer always runs.
class QtYield : public host::IYield {
  public:
    void Yield() override {
        const auto now = std::chrono::steady_clock::now();
        if (ran_ && now - last_ < std::chrono::milliseconds(50)) return;
        ran_ = true;
        last_ = now;
        QCoreApplication::processEvents();
    }

  private:
    bool ran_ = false;
    std::chrono::steady_clock::time_point last_;
};

class QtClipboard : public host::IClipboard {
  public:
    void SetText(const std::string& text) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    std::string GetText() override { return QGuiApplication::clipboard()->text().toStdString(); }
    void Clear() override { QGuiApplication::clipboard()->clear(); }
};

class QtShell : public host::IShell {
  public:
    int Open(const std::string& target) override { return OpenWithOpener("xdg-open", target); }
};

/// Shows `page` in a browser of the list on the path; 0, or ShellNoAssociation
/// when none is found or it cannot be started.
int ShowInBrowserOfThePath(const std::string& page) {
    const std::string browser = WebBrowserOnPath(std::getenv("PATH"));
    if (browser.empty()) return host::ShellNoAssociation;
    // A browser's exit code says nothing about the page it showed.
    return StartApart({browser, page}, nullptr) == 0 ? 0 : host::ShellNoAssociation;
}

/// What the help was asked to show.
struct HelpRequest {
    std::string baseUrl;
    std::string context;
    std::string topic;
};

using BrowserList = std::shared_ptr<const std::vector<std::vector<std::string>>>;

/// A failure of the browser `command` names.
std::string BrowserFailure(const std::vector<std::string>& command, const std::string& what) {
    return "the web browser '" + command.front() + "' that BROWSER names " + what + ".";
}

/// How a program ended, by its wait status.
std::string EndText(int status) {
    if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

/// Starts the browsers of `browsers` from `first` on, each when the one
/// before could not be started or ended with a failure, as xdg-open reads
/// BROWSER. "" once one has started (should it and those after it fail, a
/// box names the last one and why); else why the last one could not start.
std::string ShowInBrowsersOf(const BrowserList& browsers, std::size_t first,
                             const HelpRequest& request) {
    std::string reason;
    for (std::size_t i = first; i < browsers->size(); ++i) {
        const std::vector<std::string>& command = (*browsers)[i];
        const int error = StartApart(command, [browsers, i, request](int status) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            std::string failure = BrowserFailure((*browsers)[i], EndText(status));
            if (i + 1 < browsers->size()) {
                const std::string next = ShowInBrowsersOf(browsers, i + 1, request);
                if (next.empty()) return;
                failure = next;
            }
            host::MsgBox(
                CTavoHelp::FailureText(failure, request.baseUrl, request.context, request.topic),
                host::vbCritical, host::AppTitle);
        });
        if (error == 0) return {};
        reason =
            BrowserFailure(command, "could not be started: " + std::string(std::strerror(error)));
    }
    return reason;
}

class QtHelp : public host::IHelp {
  public:
    int Show(const std::string& baseUrl, const std::string& context,
             const std::string& topic) override {
        const QUrl base(QString::fromStdString(baseUrl));
        if (base.isLocalFile()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(base.toLocalFile().toStdString(), ec)) return 2;
        }
        const std::string page = HelpStartPage(baseUrl, context, topic, HelpPagesFolder());
        // The browsers BROWSER names are the user's choice: they are run
        // themselves, so that the one that fails is named with how it ended.
        const char* variable = std::getenv("BROWSER");
        const BrowserList browsers = std::make_shared<const std::vector<std::vector<std::string>>>(
            BrowserCommands(variable != nullptr ? variable : "", page));
        if (!browsers->empty()) {
            const std::string failure =
                ShowInBrowsersOf(browsers, 0, HelpRequest{baseUrl, context, topic});
            if (failure.empty()) return 0;
            throw std::runtime_error(CTavoHelp::FailureText(failure, baseUrl, context, topic));
        }
        // Else the desktop's opener; when it cannot show the page, now or once
        // it has ended, a browser of the list on the path; else none is found.
        const int error = StartApart({"xdg-open", page}, [=](int status) {
            if (ShellResultOfExit(status) > 32) return;
            const int result = ShowInBrowserOfThePath(page);
            if (result != 0)
                host::MsgBox(CTavoHelp::FailureText(result, baseUrl, context, topic),
                             host::vbCritical, host::AppTitle);
        });
        return error == 0 ? 0 : ShowInBrowserOfThePath(page);
    }
    // The pages open in the user's browser, which owns its windows.
    void Close() override {}
};

class QtLocale : public host::ILocale {
  public:
    vb::RegionalSettings Settings() override { return RegionalFrom(QLocale::system()); }
};

std::optional<bool> X11LeftShift() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    static Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    const KeyCode code = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0) return std::nullopt;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

class QtKeyboard : public host::IKeyboard {
  public:
    bool LeftShiftDown() override {
        const bool shift =
            (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != Qt::NoModifier;
        return LeftShiftDecision(std::getenv("TAVO_SKIP_STARTUP"), X11LeftShift(), shift);
    }
};

QString AsciiOr(const QString& text, char fallback) {
    return text.size() == 1 && text.at(0).unicode() < 128 ? text : QString(QChar(fallback));
}

/// Appends literal text to a VB pattern, quoted, so that none of its letters
/// is read as a date token ("c" is the general date, "q" the quarter).
void AppendVbLiteral(std::string& out, const QString& text) {
    if (text.isEmpty()) return;
    const std::string utf8 = text.toStdString();
    std::size_t from = 0;
    for (std::size_t quote = utf8.find('"'); quote != std::string::npos;
         from = quote + 1, quote = utf8.find('"', from)) {
        if (quote > from) out += '"' + utf8.substr(from, quote - from) + '"';
        out += "\\\"";
    }
    if (from < utf8.size()) out += '"' + utf8.substr(from) + '"';
}

/// Qt's date and time pattern letters in the VB notation: minutes "nn",
/// AM/PM "AMPM", two-digit years as four, time zones left out. Quoted text
/// ('Klock', with '' for a quote) and letters that are no Qt pattern letter
/// stay literal text.
std::string ToVbPattern(const QString& pattern, bool time) {
    std::string out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == '\'') {
            // '' is a quote; otherwise the text up to the closing quote, in
            // which '' is a quote too.
            QString text;
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern.at(j) == '\'') {
                text = "'";
                ++j;
            } else {
                while (j < pattern.size()) {
                    if (pattern.at(j) != '\'') {
                        text += pattern.at(j++);
                    } else if (j + 1 < pattern.size() && pattern.at(j + 1) == '\'') {
                        text += '\'';
                        j += 2;
                    } else {
                        ++j;
                        break;
                    }
                }
            }
            AppendVbLiteral(out, text);
            i = j;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c) ++run;
        if (c == 'A' || c == 'a') {
            out += "AMPM";
            if (i + run < pattern.size() && pattern.at(i + run).toUpper() == 'P') ++run;
        } else if (c == 'y') {
            out += run <= 2 ? "yyyy" : std::string(static_cast<std::size_t>(run), 'y');
        } else if (time && c == 'm') {
            out += run >= 2 ? "nn" : "n";
        } else if (c == 't') {
            // The zone goes with the brackets around it: "H:mm:ss (t)".
            const bool bracketed = !out.empty() && i + run < pattern.size() &&
                                   ((out.back() == '(' && pattern.at(i + run) == ')') ||
                                    (out.back() == '[' && pattern.at(i + run) == ']'));
            if (bracketed) {
                out.pop_back();
                ++run;
            }
            while (!out.empty() && out.back() == ' ') out.pop_back();
        } else if (c == 'd' || c == 'M' || c == 'h' || c == 'H' || c == 'm' || c == 's') {
            out += QString(run, c).toStdString();
        } else if (c.isLetter() || c == '"' || c == '\\') {
            AppendVbLiteral(out, QString(run, c));
        } else {
            out += QString(run, c).toStdString();
        }
        i += run;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int ShellResultOfSpawnError(int error) {
    switch (error) {
        case ENOENT:
            return 31;  // no opener installed: nothing is associated
        case ENOMEM:
            return 8;
        case EACCES:
        case EPERM:
            return 5;
        default:
            return 27;
    }
}

int ShellResultOfExit(int status) {
    if (!WIFEXITED(status)) return 27;
    switch (WEXITSTATUS(status)) {
        case 0:
            return ShellSuccess;
        case 2:
            return 2;  // the file does not exist
        case 3:        // no tool found
        case 4:
            return 31;  // no program took it
        default:
            return 27;
    }
}

}  // namespace

void InstallQtHost() {
    host::SetMessageBox(std::make_shared<QtMessageBox>());
    host::SetYield(std::make_shared<QtYield>());
    host::SetClipboard(std::make_shared<QtClipboard>());
    host::SetShell(std::make_shared<QtShell>());
    host::SetHelp(std::make_shared<QtHelp>());
    host::SetLocale(std::make_shared<QtLocale>());
    host::SetKeyboard(std::make_shared<QtKeyboard>());
}

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& prompt, int style,
                                             const std::string& title) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QString::fromStdString(title.empty() ? host::AppTitle : title));
    box->setText(QString::fromStdString(prompt));
    box->setIcon(IconOf(style));
    const ButtonSet set = ButtonsOf(style);
    QMessageBox::StandardButtons buttons;
    for (int i = 0; i < set.count; ++i) buttons |= set.buttons[static_cast<std::size_t>(i)];
    box->setStandardButtons(buttons);
    int defaultIndex = (style & 0x300) >> 8;
    if (defaultIndex >= set.count) defaultIndex = 0;
    box->setDefaultButton(set.buttons[static_cast<std::size_t>(defaultIndex)]);
    return box;
}

host::MsgBoxResult ResultOf(const QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) clicked = box.escapeButton();
    if (clicked == nullptr) return host::vbCancel;
    return ResultOfButton(box.standardButton(clicked));
}

vb::RegionalSettings RegionalFrom(const QLocale& locale) {
    vb::RegionalSettings s;
    s.decimalSeparator = AsciiOr(locale.decimalPoint(), '.').at(0).toLatin1();
    s.groupSeparator = AsciiOr(locale.groupSeparator(), ' ').at(0).toLatin1();
    s.shortDateFormat = ToVbPattern(locale.dateFormat(QLocale::ShortFormat), /*time=*/false);
    s.timeFormat = ToVbPattern(locale.timeFormat(QLocale::LongFormat), /*time=*/true);
    return s;
}

std::vector<std::vector<std::string>> BrowserCommands(const std::string& variable,
                                                      const std::string& page) {
    std::vector<std::vector<std::string>> commands;
    for (const std::string& entry : ColonList(variable)) {
        std::vector<std::string> words;
        bool placed = false;
        for (std::size_t at = 0; at < entry.size();) {
            const std::size_t from = entry.find_first_not_of(" \t", at);
            if (from == std::string::npos) break;
            std::size_t to = entry.find_first_of(" \t", from);
            if (to == std::string::npos) to = entry.size();
            std::string word = entry.substr(from, to - from);
            for (std::size_t mark = word.find("%s"); mark != std::string::npos;
                 mark = word.find("%s", mark + page.size())) {
                word.replace(mark, 2, page);
                placed = true;
            }
            words.push_back(std::move(word));
            at = to;
        }
        if (words.empty()) continue;
        if (!placed) words.push_back(page);
        commands.push_back(std::move(words));
    }
    return commands;
}

std::string WebBrowserOnPath(const char* path) {
    static const char* const programs[] = {"x-www-browser",  "www-browser",
                                           "firefox",        "firefox-esr",
                                           "chromium",       "chromium-browser",
                                           "google-chrome",  "google-chrome-stable",
                                           "microsoft-edge", "epiphany-browser",
                                           "epiphany",       "konqueror",
                                           "falkon",         "qutebrowser",
                                           "opera",          "brave-browser",
                                           "vivaldi",        "links2",
                                           "elinks",         "links",
                                           "lynx",           "w3m"};
    for (const std::string& folder : ColonList(path != nullptr ? path : "")) {
        if (folder.empty()) continue;
        for (const char* program : programs) {
            const std::string candidate = folder + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return "";
}

int OpenWithOpener(const std::string& opener, const std::string& target) {
    std::string argument = target;
    if (!MShellExecute::IsWebAddress(target)) {
        if (target.empty() || target.find("://") != std::string::npos) return 31;
        std::error_code ec;
        const std::filesystem::path path(target);
        if (!std::filesystem::is_regular_file(path, ec)) return 2;
        argument = std::filesystem::absolute(path, ec).string();
    }
    const int error = StartApart({opener, argument}, [target](int status) {
        const int result = ShellResultOfExit(status);
        if (result <= 32)
            host::MsgBox("Unable to open '" + target +
                             "': " + MShellExecute::ShellExecuteErrorText(result) + ".",
                         host::vbExclamation, host::AppTitle);
    });
    return error == 0 ? ShellSuccess : ShellResultOfSpawnError(error);
}

int OpenedProgramsRunning() {
    return watchedPrograms;
}

std::string HelpPagesFolder() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/tavo/help")
        .toStdString();
}

std::string HelpStartPage(const std::string& baseUrl, const std::string& context,
                          const std::string& topic, const std::string& folder) {
    const std::string url = HelpUrl(baseUrl, context, topic);
    if (!QUrl(QString::fromStdString(baseUrl)).isLocalFile()) return url;
    // One page per start page, context and topic: its name holds the topic's
    // letters and a hash of all three.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string& part : {baseUrl, context, topic})
        for (const unsigned char c : part + '\0') hash = (hash ^ c) * 1099511628211ULL;
    std::string name = "topic-";
    for (const char c : topic.substr(0, 40))
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' ? c : '_';
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    name += std::string("-") + hex + ".htm";

    const QString target = QUrl(QString::fromStdString(url)).toString(QUrl::FullyEncoded);
    const QString link = target.toHtmlEscaped();
    const QString text =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"refresh\" content=\"0; url=" +
        link +
        "\">\n"
        "<title>TAVO Administrator Help</title>\n</head>\n<body>\n"
        "<p>Requested topic: <code>" +
        QString::fromStdString(topic).toHtmlEscaped() + "</code> (" +
        QString::fromStdString(context).toHtmlEscaped() +
        ")</p>\n"
        "<p><a id=\"page\" href=\"" +
        link +
        "\">Open the help page</a></p>\n"
        "<script>window.location.replace(document.getElementById(\"page\").href);</script>\n"
        "</body>\n</html>\n";

    // The folder is the user's own; the page is replaced in one step, so a
    // browser never reads half of it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    const std::filesystem::path page = std::filesystem::path(folder) / name;
    QSaveFile file(QString::fromStdString(page.string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return url;  // the address itself still carries the topic to most openers
    return QUrl::fromLocalFile(QString::fromStdString(page.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::string HelpUrl(const std::string& baseUrl, const std::string& context,
                    const std::string& topic) {
    const auto encode = [](const std::string& text) {
        return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
    };
    return baseUrl + "#context=" + encode(context) + "&topic=" + encode(topic);
}

bool LeftShiftDecision(const char* skipStartup, std::optional<bool> x11LeftShift,
                       bool shiftModifier) {
    if (skipStartup != nullptr && std::strcmp(skipStartup, "1") == 0) return true;
    if (x11LeftShift) return *x11LeftShift;
    return shiftModifier;
}

}  // namespace tavo::MQtHost
