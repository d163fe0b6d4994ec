// SPDX-License-Identifier: GPL-3.0-or-later
#include "SilentServer.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Display numbers well above those that servers of this machine take, and
// apart from those of the test's proxy.
constexpr int firstNumber = 800;
constexpr int lastNumber = 899;

}  // namespace

SilentServer::SilentServer()
{
    for (int number = firstNumber; number <= lastNumber && display_.isEmpty(); ++number) {
        // The lock file is how X servers share out display numbers.
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        const int file = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (file < 0)
            continue;
        const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10) + '\n';
        const bool written = ::write(file, pid.constData(), pid.size()) == pid.size();
        ::close(file);
        // X clients try the abstract socket first.
        if (written && listen("/tmp/.X11-unix/X" + QByteArray::number(number), true)) {
            lock_ = lock;
            display_ = QStringLiteral(":%1").arg(number);
        } else {
            QFile::remove(lock);
        }
    }
}

SilentServer::SilentServer(const QString &path)
{
    if (listen(QFile::encodeName(path), false)) {
        path_ = path;
        display_ = path;
    }
}

bool SilentServer::listen(const QByteArray &address, bool abstract)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (address.size() + offset >= sizeof where.sun_path)
        return false;
    std::memcpy(where.sun_path + offset, address.constData(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + address.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&where), length) != 0 || ::listen(socket, 8) != 0) {
        ::close(socket);
        return false;
    }
    listening_ = socket;
    // Held open, unread: the client's first read waits for good.
    accepting_ = std::jthread([this] {
        for (;;) {
            const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            clients_.push_back(client);
        }
    });
    return true;
}

SilentServer::~SilentServer()
{
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);
    if (accepting_.joinable())
        accepting_.join();
    for (const int client : clients_)
        ::close(client);
    if (listening_ >= 0)
        ::close(listening_);
    if (!lock_.isEmpty())
        QFile::remove(lock_);
    if (!path_.isEmpty())
        QFile::remove(path_);
}
