#pragma once
// The thread that owns the ward database's connection. Every statement runs
// there; the caller waits for it with a deadline, so a server that hangs
// (stopped, or its network gone quiet) never holds the board for long: on the
// deadline the connection's socket is cut, the statement fails at once, and
// the caller hears what the job made of that failure.
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QSqlDatabase;

namespace velto {

class DatabaseThread {
public:
    // The longest a caller waits for the server before its connection is cut.
    static constexpr int CallDeadlineMs = 4000;

    DatabaseThread();
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;

    // Runs job on the thread (at once when called there) and returns when
    // it has ended. Past deadlineMs the connection is cut so that it ends;
    // true when it had to be.
    bool run(const std::function<void()> &job, int deadlineMs = CallDeadlineMs);
    // Queues job without waiting (the heartbeat).
    void post(std::function<void()> job);
    bool onThread() const;

    // The socket of the connection just opened on the thread, to be cut.
    void watchConnection(const QSqlDatabase &db);
    // Before the connection closes: its socket number may be reused.
    void forgetConnection();
    // Shuts the connection's socket down: whatever waits on it ends.
    // Safe from any thread.
    void cut();
    // How long the job running now has run (0 when none).
    qint64 runningFor() const;

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    std::atomic<int> m_socket {-1};
    std::atomic<qint64> m_jobStart {0}; // ms since m_clock started; 0: idle
    QElapsedTimer m_clock;
};

} // namespace velto
