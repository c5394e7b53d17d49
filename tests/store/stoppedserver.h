#pragma once
// A terminal's server process stopped (SIGSTOP) as a hung server would be,
// always let run again; and how long the event loop went without running.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <signal.h>

#include "scratchdatabase.h"

namespace velto::test {

// The server process of the only other session of the test's database.
inline qint64 terminalProcess(ScratchDatabase &s)
{
    QSqlQuery q(s.connect(QStringLiteral("watch")));
    if (!q.exec(QStringLiteral("select pid from pg_stat_activity where datname = current_database()"
                               " and pid <> pg_backend_pid() and backend_type = 'client backend'"))
        || !q.next())
        return 0;
    const qint64 pid = q.value(0).toLongLong();
    return q.next() ? 0 : pid;
}

// Stops a server process; it runs again when this goes, whatever happened.
struct StoppedProcess {
    qint64 pid = 0;
    void stop(qint64 process)
    {
        pid = process;
        if (pid <= 0)
            return;
        // Even a test killed half-way lets it run again: a stopped server
        // process would hold up every other test's DROP DATABASE.
        QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec >/dev/null 2>&1; sleep 60; kill -CONT %1").arg(pid)});
        ::kill(pid_t(pid), SIGSTOP);
    }
    void resume()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGCONT);
        pid = 0;
    }
    ~StoppedProcess() { resume(); }
};

// The longest the event loop went without running, until done() or limit.
template <class Done> qint64 longestStall(Done done, qint64 limit)
{
    QElapsedTimer total, gap;
    total.start();
    gap.start();
    qint64 longest = 0;
    while (!done() && total.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        longest = std::max(longest, gap.restart());
        QThread::msleep(10);
    }
    return longest;
}

} // namespace velto::test
