#include "testsupport/LoopbackRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tavo::test {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

/// One direction of a link: what was read from one side and not yet written
/// to the other.
struct Flow {
    std::string pending;
    bool ended = false;   // the reading side ended its half
    bool passed = false;  // the end was passed on to the writing side
};

struct Link {
    int client = -1;
    int server = -1;
    Flow up;    // client to server
    Flow down;  // server to client
    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
};

/// Reads what `from` has into `flow`; false on a failure.
bool ReadInto(int from, Flow& flow) {
    char chunk[kChunk];
    const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
    if (n > 0) {
        flow.pending.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    flow.ended = true;
    return n == 0;
}

/// Writes what `flow` holds to `to`, and passes its end on once all is
/// written; false on a failure.
bool WriteFrom(int to, Flow& flow) {
    while (!flow.pending.empty()) {
        const ssize_t n = ::send(to, flow.pending.data(), flow.pending.size(), MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        flow.pending.erase(0, static_cast<std::size_t>(n));
    }
    if (flow.ended && !flow.passed) {
        ::shutdown(to, SHUT_WR);
        flow.passed = true;
    }
    return true;
}

/// Accepts a connection on `listener` and connects it through to `path`.
std::unique_ptr<Link> Accept(int listener, const std::string& path) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return nullptr;
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (link->server < 0 ||
        ::connect(link->server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return nullptr;  // the client sees its connection end
    ::fcntl(link->server, F_SETFL, ::fcntl(link->server, F_GETFL) | O_NONBLOCK);
    return link;
}

/// Forwards what `link` can take now; false once the link has ended.
bool Serve(Link& link, short clientEvents, short serverEvents) {
    const short readable = POLLIN | POLLHUP | POLLERR;
    bool fine = true;
    if (link.up.pending.empty() && !link.up.ended && (clientEvents & readable))
        fine = ReadInto(link.client, link.up);
    if (fine && link.down.pending.empty() && !link.down.ended && (serverEvents & readable))
        fine = ReadInto(link.server, link.down);
    fine = fine && WriteFrom(link.server, link.up) && WriteFrom(link.client, link.down);
    return fine && !(link.up.passed && link.down.passed);
}

/// The commands of the control channel; each is answered with its own byte.
constexpr char kGoDown = 'D';
constexpr char kComeUp = 'U';

/// The relay's process: serves `listener` until it is killed, and the
/// commands that come on `control`.
[[noreturn]] void Relay(int listener, int control, const std::string& path) {
    std::vector<std::unique_ptr<Link>> links;
    std::vector<pollfd> polled;
    bool down = false;
    for (;;) {
        polled.clear();
        polled.push_back({listener, POLLIN, 0});
        polled.push_back({control, POLLIN, 0});
        for (const auto& link : links) {
            const auto wants = [](const Flow& in, const Flow& out) {
                short events = 0;
                if (in.pending.empty() && !in.ended) events |= POLLIN;
                if (!out.pending.empty()) events |= POLLOUT;
                return events;
            };
            // A side with nothing to wait for is left out (a negative fd),
            // else its hang-up would end every poll at once.
            const short client = wants(link->up, link->down);
            const short server = wants(link->down, link->up);
            polled.push_back({client != 0 ? link->client : -1, client, 0});
            polled.push_back({server != 0 ? link->server : -1, server, 0});
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        if (polled[1].revents & (POLLIN | POLLHUP)) {
            char command = 0;
            if (::read(control, &command, 1) != 1) ::_exit(0);
            // A server shut down: what it served ends, and what comes is ended.
            if (command == kGoDown) links.clear();
            down = command == kGoDown;
            if (::write(control, &command, 1) != 1) ::_exit(0);
            continue;
        }
        std::vector<std::unique_ptr<Link>> kept;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const std::size_t at = 2 + 2 * i;
            if (Serve(*links[i], polled[at].revents, polled[at + 1].revents))
                kept.push_back(std::move(links[i]));
        }
        links = std::move(kept);
        if (polled[0].revents & POLLIN) {
            if (down) {
                const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) ::close(client);
            } else if (auto link = Accept(listener, path)) {
                links.push_back(std::move(link));
            }
        }
    }
}

}  // namespace

std::string LoopbackRelay::TestServerSocket() {
    const char* dir = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    if (dir == nullptr || *dir == '\0') return {};
    return std::string(dir) + "/.s.PGSQL.5432";
}

LoopbackRelay::LoopbackRelay(std::string socketPath) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "the relay cannot listen on the loopback address: "
                      << std::strerror(errno);
        if (listener >= 0) ::close(listener);
        return;
    }
    int control[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
        ADD_FAILURE() << "the relay's control channel cannot be made: " << std::strerror(errno);
        ::close(listener);
        return;
    }
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only the listener and the control channel stay open: the relay
        // holds no other socket of the test's, which would keep it open after
        // the test closed it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(0);
        // A group of its own: a relay stopped (paused) in the test's group
        // would get a hang-up from the system as soon as that group lost its
        // shell (a test run started in the background of a shell that ended).
        ::setpgid(0, 0);
        const int keptListener = ::fcntl(listener, F_DUPFD_CLOEXEC, 5);
        const int keptControl = ::fcntl(control[1], F_DUPFD_CLOEXEC, 5);
        ::dup2(keptListener, 3);
        ::dup2(keptControl, 4);
        ::close_range(5, ~0U, 0);
        Relay(3, 4, socketPath);
    }
    ::close(listener);
    ::close(control[1]);
    if (pid < 0) {
        ADD_FAILURE() << "the relay cannot start: " << std::strerror(errno);
        ::close(control[0]);
        return;
    }
    pid_ = pid;
    control_ = control[0];
    port_ = ntohs(address.sin_port);
}

LoopbackRelay::~LoopbackRelay() {
    EndTimer();
    if (control_ >= 0) ::close(control_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

void LoopbackRelay::Pause(std::chrono::seconds atMost) {
    if (pid_ <= 0) return;
    EndTimer();
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the relay stopped";
    {
        std::lock_guard lock(mutex_);
        paused_ = true;
        pausedAt_ = std::chrono::steady_clock::now();
    }
    timer_ = std::thread([this, atMost] {
        std::unique_lock lock(mutex_);
        if (!resumed_.wait_for(lock, atMost, [this] { return !paused_; })) ::kill(pid_, SIGCONT);
    });
}

void LoopbackRelay::Resume() {
    if (pid_ <= 0) return;
    EndTimer();
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
}

double LoopbackRelay::SecondsSincePause() const {
    std::lock_guard lock(mutex_);
    return pausedAt_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *pausedAt_)
                           .count()
                     : 0.0;
}

void LoopbackRelay::GoDown() {
    Command(kGoDown);
}

void LoopbackRelay::ComeUp() {
    Command(kComeUp);
}

void LoopbackRelay::Command(char command) {
    if (pid_ <= 0 || control_ < 0) return;
    ASSERT_EQ(::write(control_, &command, 1), 1) << std::strerror(errno);
    pollfd answer{control_, POLLIN, 0};
    // The relay answers at once unless it is stopped: a minute is a failure.
    ASSERT_EQ(::poll(&answer, 1, 60 * 1000), 1) << "the relay did not answer";
    char echoed = 0;
    ASSERT_EQ(::read(control_, &echoed, 1), 1) << std::strerror(errno);
    ASSERT_EQ(echoed, command);
}

void LoopbackRelay::EndTimer() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    resumed_.notify_all();
    if (timer_.joinable()) timer_.join();
}

}  // namespace tavo::test
