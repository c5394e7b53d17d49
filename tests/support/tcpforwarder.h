#pragma once
// A TCP port on 127.0.0.1 (a free one the kernel picks) that passes every
// connection on to a Unix socket: the test server seen over the network, and
// a network the test controls. cut() closes every connection and refuses new
// ones (the server gone); hold() passes no byte either way while each
// connection stays open (a server that hangs). Each returns once the
// forwarder acts on it: no byte written after cut() reaches the server.
#include <QString>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velto::test {

class TcpForwarder {
public:
    explicit TcpForwarder(const QString &unixSocket)
        : m_target(unixSocket.toStdString())
    {
        if (::pipe(m_wake) != 0)
            return;
        if (!listenAgain())
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~TcpForwarder()
    {
        m_stop = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        closeAll();
        if (m_listen >= 0)
            ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    bool ok() const { return m_port > 0 && m_thread.joinable(); }
    int port() const { return m_port; }
    // libpq keywords that reach the server through this port.
    QString keywords() const { return QStringLiteral(" host=127.0.0.1 port=%1").arg(m_port); }

    void cut()
    {
        change([this] { m_cut = true; });
    }
    void restore()
    {
        change([this] { m_cut = false; });
    }
    void hold(bool held)
    {
        change([this, held] { m_held = held; });
    }

    // The Unix socket of a libpq string's host= folder (and port=, else 5432).
    static QString unixSocketOf(const QString &connection)
    {
        QString host, port = QStringLiteral("5432");
        for (const QString &part : connection.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (part.startsWith(QLatin1String("host=")))
                host = part.mid(5);
            else if (part.startsWith(QLatin1String("port=")))
                port = part.mid(5);
        }
        return host + QStringLiteral("/.s.PGSQL.") + port;
    }

private:
    // Waits for the thread to take the change at the top of its loop, so a
    // request the client sends next is not passed on by a poll already woken.
    template <typename F> void change(F set)
    {
        std::unique_lock<std::mutex> g(m_mutex);
        set();
        const quint64 ticket = ++m_asked;
        wake();
        m_taken.wait(g, [&] { return m_done >= ticket || !m_thread.joinable(); });
    }
    void wake()
    {
        const char c = 0;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    }
    bool listenAgain()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_port));
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return false;
        }
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        return true;
    }
    int connectTarget() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, m_target.c_str(), sizeof a.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    void closeAll()
    {
        for (auto &[client, server] : m_pairs) {
            ::close(client);
            ::close(server);
        }
        m_pairs.clear();
    }
    // Passes what one side has to the other; false when either side ended.
    static bool pass(int from, int to)
    {
        char buf[65536];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }
    void run()
    {
        while (!m_stop) {
            bool held;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                if (m_cut && m_listen >= 0) {
                    ::close(m_listen);
                    m_listen = -1;
                    closeAll();
                } else if (!m_cut && m_listen < 0) {
                    listenAgain();
                }
                held = m_held;
                m_done = m_asked;
            }
            m_taken.notify_all();
            std::vector<pollfd> fds {{m_wake[0], POLLIN, 0}};
            if (m_listen >= 0)
                fds.push_back({m_listen, POLLIN, 0});
            const size_t first = fds.size();
            if (!held) {
                for (const auto &[client, server] : m_pairs) {
                    fds.push_back({client, POLLIN, 0});
                    fds.push_back({server, POLLIN, 0});
                }
            }
            ::poll(fds.data(), fds.size(), 1000);
            if (fds[0].revents) {
                char c[64];
                [[maybe_unused]] const auto n = ::read(m_wake[0], c, sizeof c);
            }
            if (m_listen >= 0 && fds[1].revents) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectTarget() : -1;
                if (server >= 0)
                    m_pairs.push_back({client, server});
                else if (client >= 0)
                    ::close(client);
            }
            std::vector<std::pair<int, int>> ended;
            for (size_t i = first; i + 1 < fds.size(); i += 2) {
                const auto pair = m_pairs[(i - first) / 2];
                bool alive = true;
                if (fds[i].revents)
                    alive = pass(pair.first, pair.second);
                if (alive && fds[i + 1].revents)
                    alive = pass(pair.second, pair.first);
                if (!alive)
                    ended.push_back(pair);
            }
            for (const auto &pair : ended) {
                ::close(pair.first);
                ::close(pair.second);
                m_pairs.erase(std::remove(m_pairs.begin(), m_pairs.end(), pair), m_pairs.end());
            }
        }
    }

    std::string m_target;
    int m_wake[2] = {-1, -1};
    int m_listen = -1;
    int m_port = 0;
    std::vector<std::pair<int, int>> m_pairs;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_taken;
    quint64 m_asked = 0;
    quint64 m_done = 0;
    bool m_cut = false;
    bool m_held = false;
    std::atomic<bool> m_stop {false};
};

} // namespace velto::test
