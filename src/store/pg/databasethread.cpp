/*
 * Runs database jobs on a dedicated QThread through a QObject that lives there, either waiting
 * with a deadline (run) or without waiting (post). watchConnection records the libpq socket of the
 * thread's connection. cut, which any thread may call, shuts that socket down so that a libpq call
 * blocked on it returns with an error. m_jobStart records when the current job started, so
 * runningFor lets a watchdog elsewhere decide when to cut.
 */
#include "databasethread.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>
#include <sys/socket.h>

namespace velto {

DatabaseThread::DatabaseThread()
{
    m_clock.start();
    m_thread.setObjectName(QStringLiteral("velto-database"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

DatabaseThread::~DatabaseThread()
{
    // The socket is cut first so that a job blocked on the server ends and wait() can return.
    cut();
    m_thread.quit();
    m_thread.wait();
}

bool DatabaseThread::onThread() const
{
    return QThread::currentThread() == &m_thread;
}

namespace {
struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};
} // namespace

bool DatabaseThread::run(const std::function<void()> &job, int deadlineMs)
{
    // On the thread itself the job runs inline, because queuing it and then waiting would never
    // finish.
    if (onThread()) {
        job();
        return false;
    }
    // The job is captured by reference, so the caller may not return before the job has ended. The
    // loops below guarantee this.
    auto waiter = std::make_shared<Waiter>();
    QMetaObject::invokeMethod(
        m_context,
        [this, waiter, &job] {
            // The + 1 keeps a start at elapsed time 0 from reading as idle.
            m_jobStart = m_clock.elapsed() + 1;
            job();
            m_jobStart = 0;
            std::lock_guard<std::mutex> g(waiter->mutex);
            waiter->finished = true;
            waiter->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(waiter->mutex);
    if (waiter->done.wait_for(lock, std::chrono::milliseconds(deadlineMs), [&] { return waiter->finished; }))
        return false;
    // The job uses the caller's values: it must end before the caller goes
    // on, and with its socket shut it does so at once.
    cut();
    // The socket is cut again every 200 ms until the job reports that it is done.
    while (!waiter->done.wait_for(lock, std::chrono::milliseconds(200), [&] { return waiter->finished; }))
        cut();
    return true;
}

void DatabaseThread::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(job)] {
            m_jobStart = m_clock.elapsed() + 1;
            job();
            m_jobStart = 0;
        },
        Qt::QueuedConnection);
}

void DatabaseThread::watchConnection(const QSqlDatabase &db)
{
    int socket = -1;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by libpq's struct.
    if (handle.isValid()
        && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        // The handle's QVariant holds a PGconn pointer. It is read out here to find the socket.
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        if (connection)
            socket = PQsocket(connection);
    }
    m_socket = socket;
}

void DatabaseThread::forgetConnection()
{
    m_socket = -1;
}

void DatabaseThread::cut()
{
    const int socket = m_socket.load();
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

qint64 DatabaseThread::runningFor() const
{
    const qint64 start = m_jobStart.load();
    // The same + 1 offset as at the start is applied, so the two cancel out.
    return start == 0 ? 0 : m_clock.elapsed() + 1 - start;
}

} // namespace velto
