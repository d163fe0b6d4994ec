// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A socket of the probe's own, closed with it.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd)
        : fd_(fd)
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The source is left with -1, so each descriptor has one owner and is closed once.
    Socket(Socket &&other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Socket &operator=(Socket &&other) noexcept
    {
        // The descriptor held before goes to the other socket, whose destructor closes it; in a
        // loop that assigns a temporary, that is at the end of the statement.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Connects without waiting: the socket, once it is under way or connected.
Socket connecting(const sockaddr *address, socklen_t length)
{
    Socket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return {};
    // A connection still under way counts as a socket here; waitForAnswers learns later, from
    // SO_ERROR, whether it was made.
    if (::connect(socket.fd(), address, length) == 0 || errno == EINPROGRESS)
        return socket;
    return {};
}

Socket connectingLocal(const QByteArray &path, bool abstract)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const qsizetype at = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    // One byte stays free for a path's closing zero: with the 108 bytes Linux gives sun_path, a
    // path may have 107 characters and an abstract name 106.
    if (path.size() + at >= qsizetype(sizeof address.sun_path))
        return {};
    std::memcpy(address.sun_path + at, path.constData(), size_t(path.size()));
    // Every byte counted here belongs to an abstract name, so it gets no closing zero, while a
    // path counts its own. "/tmp/.X11-unix/X0" has 17 characters and comes to 20 bytes either way,
    // after the two of the family.
    const auto length
        = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(at + path.size() + (abstract ? 0 : 1)));
    return connecting(reinterpret_cast<const sockaddr *>(&address), length);
}

// DISPLAY is [HOST]:NUMBER[.SCREEN], where HOST may be "unix", a path to
// the socket, or PROTOCOL/HOST; the X libraries' rules.
Socket connectingX11(const QByteArray &display)
{
    // The last colon, since the host may hold colons itself: "::1:0" is host "::1", display 0.
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return {};
    QByteArray host = display.left(colon);
    bool isNumber = false;
    const QByteArray afterColon = display.mid(colon + 1);
    const qsizetype dot = afterColon.indexOf('.');
    const int number = (dot < 0 ? afterColon : afterColon.left(dot)).toInt(&isNumber);
    if (!isNumber || number < 0)
        return {};
    // The whole host is the socket's path; the number after the colon had to parse but plays no
    // further part.
    if (host.startsWith('/'))
        return connectingLocal(host, false);
    // "unix/name:0" loses its host and goes on to the local sockets; with another protocol, only
    // the part before the slash is dropped.
    if (const qsizetype slash = host.indexOf('/'); slash >= 0) {
        const QByteArray protocol = host.left(slash);
        host = host.mid(slash + 1);
        if (protocol == "unix")
            host.clear();
    }
    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        Socket socket = connectingLocal(path, true);
        // Abstract name first, then the file of the same path. The move is needed because a Socket
        // cannot be copied.
        return socket.fd() >= 0 ? std::move(socket) : connectingLocal(path, false);
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Over TCP, display N listens on port 6000 + N, so "host:1" is asked at 6001.
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + number).constData(), &hints, &found) != 0)
        return {};
    Socket socket;
    for (const addrinfo *at = found; at && socket.fd() < 0; at = at->ai_next)
        socket = connecting(at->ai_addr, at->ai_addrlen);
    ::freeaddrinfo(found);
    return socket;
}

QByteArray waylandPath(const QByteArray &name)
{
    if (name.startsWith('/'))
        return name;
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QByteArray() : folder + '/' + name;
}

// Wayland's wire: each message a header of the object, and its size and
// opcode, then its arguments, in the machine's own byte order.
void addMessage(QByteArray &to, std::uint32_t object, std::uint16_t opcode, std::uint32_t argument)
{
    // The size covers the header's 8 bytes and one argument of 4, hence 12. A sync with argument 2
    // becomes the words 1, 0x000C0000 and 2.
    const std::uint32_t words[] = { object, (std::uint32_t(12) << 16) | opcode, argument };
    to.append(reinterpret_cast<const char *>(words), sizeof words);
}

constexpr std::uint32_t waylandDisplay = 1;  // the object every client starts with
constexpr std::uint16_t displaySync = 0;
constexpr std::uint16_t displayGetRegistry = 1;

// What the probe sends first: X11's connection set-up without a cookie (a
// server that wants one still answers, with its refusal), or Wayland's
// round trip.
QByteArray firstWords(DisplayProbe::Protocol protocol)
{
    // The length is given because the bytes hold zeros; without it the array would end at the
    // first one.
    if (protocol == DisplayProbe::Protocol::X11)
        return QByteArray("l\0\x0b\0\0\0\0\0\0\0\0\0", 12);  // little-endian, version 11.0, no cookie
    QByteArray words;
    // The 2 is the new object's id, the first one free after the display's 1; the server's reply
    // is addressed to it.
    addMessage(words, waylandDisplay, displaySync, 2);
    return words;
}

// One question's course: connecting, then sent, then over. The answer starts as Silent, so a
// question still open when time runs out already holds its verdict.
struct Asking {
    Socket socket;
    QByteArray toSend;
    bool sent = false;
    DisplayProbe::Answer answer = DisplayProbe::Answer::Silent;
    bool over = false;
};

// Waits for every open question until each has its answer or the time is up.
void waitForAnswers(std::vector<Asking> &asking, Clock::time_point until)
{
    for (;;) {
        QList<pollfd> waiting;
        // Runs parallel to the poll list, entry for entry. The pointers stay good because the
        // vector does not grow during the wait.
        QList<Asking *> whose;
        for (Asking &one : asking)
            if (!one.over) {
                // A socket turns writable when its connection is made or has failed, so the same
                // wait serves for connecting and for sending.
                waiting.append({ one.socket.fd(), short(one.sent ? POLLIN : POLLOUT), 0 });
                whose.append(&one);
            }
        // Worked out anew each round, so that all rounds share one deadline: of 1000 ms, a round
        // that took 300 leaves 700.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (waiting.isEmpty() || left <= 0)
            return;
        // After an interrupted poll the revents are still zero, so the loop below does nothing and
        // the next round asks again.
        if (::poll(waiting.data(), nfds_t(waiting.size()), int(left)) < 0 && errno != EINTR)
            return;
        for (qsizetype at = 0; at < waiting.size(); ++at) {
            Asking &one = *whose[at];
            if (!one.sent && (waiting[at].revents & (POLLOUT | POLLERR | POLLHUP))) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(one.socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0
                    || ::send(
                           one.socket.fd(), one.toSend.constData(), size_t(one.toSend.size()), MSG_NOSIGNAL)
                        != one.toSend.size()) {
                    // An error from connecting means nobody was there; a send that fails or falls
                    // short means the connection was made and then lost.
                    one.answer = error != 0 ? DisplayProbe::Answer::Absent : DisplayProbe::Answer::Closed;
                    one.over = true;
                } else {
                    one.sent = true;
                }
            } else if (one.sent && (waiting[at].revents & (POLLIN | POLLERR | POLLHUP))) {
                char byte = 0;
                // One byte is enough, whatever it says: a refusal is an answer too. Zero bytes
                // mean the server closed the connection.
                const ssize_t got = ::recv(one.socket.fd(), &byte, 1, MSG_PEEK);
                if (got < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                one.answer = got > 0 ? DisplayProbe::Answer::Answered : DisplayProbe::Answer::Closed;
                one.over = true;
            }
        }
    }
}

std::uint32_t word(const QByteArray &bytes, qsizetype at)
{
    std::uint32_t value = 0;
    // Copied rather than cast, since the offset need not be aligned. The caller makes sure that
    // four bytes are there.
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

}  // namespace

// All connections are started before the wait, so the servers share the time instead of taking
// turns. The answers come in the order of the servers, one for each, and callers match them by
// index.
QList<DisplayProbe::Answer> DisplayProbe::ask(const QList<Server> &servers, std::chrono::milliseconds time)
{
    const Clock::time_point until = Clock::now() + time;
    // Not a QList, since an Asking holds a Socket and can only be moved.
    std::vector<Asking> asking;
    for (const Server &server : servers) {
        Asking one;
        one.socket = server.protocol == Protocol::X11 ? connectingX11(server.name)
                                                      : connectingLocal(waylandPath(server.name), false);
        one.toSend = firstWords(server.protocol);
        if (one.socket.fd() < 0) {
            one.answer = Answer::Absent;
            one.over = true;
        }
        asking.push_back(std::move(one));
    }
    waitForAnswers(asking, until);
    QList<Answer> answers;
    for (const Asking &one : std::as_const(asking))
        answers.append(one.answer);
    return answers;
}

// True only once the compositor has announced the decoration manager; a missing socket, a closed
// connection, a malformed message or the end of the time all give false.
bool DisplayProbe::compositorDecorates(std::chrono::milliseconds time)
{
    const Clock::time_point until = Clock::now() + time;
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";  // as the Wayland library has it
    Socket socket = connectingLocal(waylandPath(name), false);
    if (socket.fd() < 0)
        return false;
    // The registry, whose announcements come before the round trip's end.
    constexpr std::uint32_t registry = 2;
    constexpr std::uint32_t roundTrip = 3;
    QByteArray words;
    addMessage(words, waylandDisplay, displayGetRegistry, registry);
    addMessage(words, waylandDisplay, displaySync, roundTrip);
    pollfd writable { socket.fd(), POLLOUT, 0 };
    if (::poll(&writable, 1, int(time.count())) != 1
        || ::send(socket.fd(), words.constData(), size_t(words.size()), MSG_NOSIGNAL) != words.size())
        return false;
    QByteArray got;
    for (;;) {
        // Each whole message so far: the registry's globals (a name, the
        // interface as a string, a version), up to the round trip's "done".
        while (got.size() >= 8) {
            const std::uint32_t object = word(got, 0);
            const std::uint32_t sizeAndOpcode = word(got, 4);
            const qsizetype size = sizeAndOpcode >> 16;
            // No message is shorter than its header, and a size of 0 would remove nothing below
            // and keep the loop on the same bytes for good.
            if (size < 8)
                return false;
            // The rest of this message has not arrived yet; what is there stays in the buffer
            // until more is read.
            if (got.size() < size)
                break;
            if (object == roundTrip)
                return false;
            // A global has its name at byte 8, the string's length at 12 and its text from 16, so
            // 16 bytes must be there before the length is read.
            if (object == registry && (sizeAndOpcode & 0xffff) == 0 && size >= 16) {
                const qsizetype length = word(got, 12);
                // The length comes from the server and is checked against the message before the
                // text is read. It counts the closing zero: 26 characters make 27.
                if (16 + length <= size
                    && QByteArray(got.constData() + 16, length)
                        == QByteArray("zxdg_decoration_manager_v1", 27))
                    return true;
            }
            got.remove(0, size);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd readable { socket.fd(), POLLIN, 0 };
        if (left <= 0 || ::poll(&readable, 1, int(left)) != 1)
            return false;
        char buffer[4096];
        const ssize_t read = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (read <= 0)
            return false;
        got.append(buffer, read);
    }
}

#else

// Nothing is asked here: each server counts as having answered, with one entry apiece so that
// matching by index still holds.
QList<DisplayProbe::Answer> DisplayProbe::ask(const QList<Server> &servers, std::chrono::milliseconds)
{
    return QList<Answer>(servers.size(), Answer::Answered);
}

bool DisplayProbe::compositorDecorates(std::chrono::milliseconds)
{
    return false;
}

#endif
