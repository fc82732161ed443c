#include "win/OpenedProgram.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/ChildStart_p.h"

extern char** environ;

namespace tavo::win {
namespace {

/// The reaper, in the child of fork: only calls that are safe there. It takes
/// no parent-death signal and leaves this program's process group, so neither
/// this program's end nor a signal to its group (Ctrl+C in its terminal)
/// reaches it or the program.
[[noreturn]] void Reaper(char* const* argv, int news) {
    ::prctl(PR_SET_NAME, "tavo-opener");
    ::setpgid(0, 0);
    detail::CloseAllBut({news});
    detail::DefaultSignals(nullptr);
    // The news of a program that outlived this program has no reader.
    ::signal(SIGPIPE, SIG_IGN);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        detail::SendNews(news, detail::ChildNews::Failed, errno);
        ::_exit(0);
    }
    const pid_t program = ::fork();
    if (program == 0) {
        ::setpgid(0, 0);
        detail::ExecOrReport(argv, environ, report[1]);
    }
    if (program < 0) {
        detail::SendNews(news, detail::ChildNews::Failed, errno);
        ::_exit(0);
    }
    ::close(report[1]);
    ::setpgid(program, program);
    const int error = detail::AwaitExec(program, report[0]);
    if (error != 0) {
        detail::SendNews(news, detail::ChildNews::Failed, error);
        ::_exit(0);
    }
    detail::SendNews(news, detail::ChildNews::Started, 0);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0) {
        if (errno != EINTR) ::_exit(0);
    }
    detail::SendNews(news, detail::ChildNews::Ended, status);
    ::_exit(0);
}

}  // namespace

OpenedProgram StartOpenedProgram(const std::vector<std::string>& argv) {
    OpenedProgram started;
    const std::string program = argv.empty() ? std::string() : detail::ProgramPath(argv.front());
    if (program.empty()) {
        started.error = ENOENT;
        return started;
    }
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    int news[2];
    if (::pipe2(news, O_CLOEXEC) != 0) {
        started.error = errno;
        return started;
    }
    pid_t reaper = -1;
    // From the thread that starts every child: its fork starts with every
    // signal blocked, so no handler of this program runs in the copy.
    const int error = detail::RunOnChildStarter([&] {
        reaper = ::fork();
        if (reaper == 0) Reaper(args.data(), news[1]);
        return reaper < 0 ? errno : 0;
    });
    ::close(news[1]);
    started.error = error != 0 ? error : detail::AwaitStartNews(reaper, news[0]);
    if (started.error != 0) {
        ::close(news[0]);
        return started;
    }
    ::fcntl(news[0], F_SETFL, ::fcntl(news[0], F_GETFL) | O_NONBLOCK);
    started.reaper = reaper;
    started.news = news[0];
    return started;
}

OpenedProgramNews ReadOpenedProgramEnd(OpenedProgram& program, int& waitStatus) {
    if (program.news < 0) return OpenedProgramNews::Closed;
    detail::ChildNews news{};
    switch (detail::ReadChildNews(program.news, news)) {
        case detail::NewsRead::NothingYet:
            return OpenedProgramNews::NothingYet;
        case detail::NewsRead::Got:
            if (news.kind != detail::ChildNews::Ended) return OpenedProgramNews::NothingYet;
            waitStatus = news.value;
            return OpenedProgramNews::Ended;
        case detail::NewsRead::Closed:
            break;
    }
    // The reaper has ended, just after the program.
    ::close(program.news);
    program.news = -1;
    while (::waitpid(program.reaper, nullptr, 0) < 0 && errno == EINTR) {
    }
    program.reaper = -1;
    return OpenedProgramNews::Closed;
}

}  // namespace tavo::win
