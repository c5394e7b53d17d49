#pragma once
// The ward kept in a PostgreSQL database shared by every terminal: one row
// per bed and per room, records as the code page 932 bytes the folder store
// holds, snapshots as the files of their day. The connection belongs to a
// thread of its own: every public call runs there through onConnection()
// and returns within its deadline, however the server behaves; a new call
// must do the same (the connection cannot be used from any other thread).
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "databasethread.h"

#include "store/wardstore.h"
#include "wardimage.h"

namespace velto {

class WardDatabaseSettings;

namespace platform {
class InstanceLock;
}

class PgStore : public WardStore {
public:
    // connectionString: a libpq connection string ([Ward] database).
    // lockPath: this user's lock file (there is no shared folder to lock).
    PgStore(QString connectionString, QString lockPath, QString connectionName = QStringLiteral("velto-ward"));
    ~PgStore() override;

    // Connects, creates or updates the ward's tables and reads its accounts
    // and options. False with *error. passwordIterations: the PBKDF2 count
    // for passwords set from now on (tests pass a low one).
    bool open(QString *error, int passwordIterations = 100000);
    // Whether the connection to the server is open.
    bool connected() const;

    bool lock(QString *message) override;
    void unlock() override;
    bool prepare(QString *message) override;
    bool sharedByTerminals() const override { return true; }
    bool keepsPictures() const override { return true; }
    bool keepsRecordFiles() const override { return false; }
    StoredLayout readLayout(const QString &snapshot) override;
    StoreRead readRecord(const RecordRef &ref, StoredRecord *record, QString *error) override;
    bool hasRecord(const RecordRef &ref) override;
    QStringList keptRecords() override;
    bool readPhoto(const RecordRef &ref, const QString &storedPath, QByteArray *bytes) override;
    ChangeResult apply(const WardChange &change, QString *error) override;
    bool reachable() override;
    bool lastReadRecord(const RecordRef &ref, StoredRecord *record) override;
    // Called after a change's statements, just before its commit is sent:
    // lets a test take the server away at that moment.
    void setBeforeCommit(std::function<void()> hook) { m_beforeCommit = std::move(hook); }
    bool readHistory(QList<HistoryEvent> *events, QString *error) override;
    bool hasFacility() override;
    StoreRead readFacility(QByteArray *bytes, QString *error) override;
    ChangeResult writeFacility(const QByteArray &bytes, const std::optional<QByteArray> &expected,
                               QString *error) override;
    QStringList snapshots() override;
    SnapshotCopy takeSnapshot(const QString &day, const QString &keepIfPresent) override;
    SnapshotCopy takeDayEndSnapshot(const QString &day, const QString &keepIfPresent) override;
    bool removeSnapshot(const QString &name, const QList<HistoryEvent> &events, QString *error) override;
    SettingsStore *wardSettings() override;
    // Also watches the connection (every heartbeatMs) while a listener is set.
    void setChangeListener(ChangeListener listener) override;
    void setHeartbeat(int milliseconds);

    // Whether the ward is as a first start leaves it: no record, no kept
    // record, no snapshot, every bed free, and at most the built-in account,
    // unchanged. False with *error when it cannot be told.
    bool isEmptyWard(bool *empty, QString *error);
    // Writes a whole ward in one transaction, refused unless the ward is
    // empty. Passwords are hashed on the way in.
    bool importWard(const WardImage &ward, QString *error);
    // The whole ward (accounts left out: their passwords are hashes).
    bool readWard(WardImage *ward, QString *error);

private:
    // Runs f on the connection's thread, bounded (see DatabaseThread);
    // whenLost at once while the heartbeat waits for the server.
    template <class R, class F> R onConnection(R whenLost, F &&f, int deadlineMs = DatabaseThread::CallDeadlineMs);
    // Tells the listener, on the thread that set it.
    void tell(Event event, const ChangeNotice &notice = ChangeNotice());
    QSqlDatabase db() const;
    // Adds the beds and rooms it sets to *notice.
    bool applyLayout(QSqlDatabase &d, const WardChange &change, bool *conflict, ChangeNotice *notice, QString *error);
    // Tells the other terminals' boards what the change touched.
    bool notifyOthers(QSqlDatabase &d, const ChangeNotice &notice, QString *error);
    // The snapshot list is read again on its next use.
    void forgetSnapshots();
    bool todayLayoutFiles(QList<QPair<QString, QByteArray>> *files, QString *error);
    SnapshotCopy copySnapshot(const QString &day, const QString &keepIfPresent, bool dayEnd);

    QString m_connectionString;
    QString m_lockPath;
    QString m_name;
    std::unique_ptr<platform::InstanceLock> m_lock;
    std::unique_ptr<WardDatabaseSettings> m_settings;
    ChangeListener m_listener;
    QMetaObject::Connection m_notification;
    std::unique_ptr<QTimer> m_heartbeat;
    std::unique_ptr<QTimer> m_watchdog;
    std::unique_ptr<QObject> m_home; // lives on the thread that made the store
    std::unique_ptr<DatabaseThread> m_thread;
    std::atomic<bool> m_lost {false};
    std::atomic<bool> m_probing {false};
    std::function<void()> m_beforeCommit;
    // The records as this terminal last read or wrote them, for a record
    // window opened while the server cannot be reached.
    QHash<QString, StoredRecord> m_lastRead;
    // The snapshot days as last read, kept across board openings until a
    // notice, this terminal's own snapshot change or a reconnect says they
    // may differ. The generation keeps a read begun before a forget from
    // filling the list with what it read.
    std::mutex m_snapshotMutex;
    std::optional<QStringList> m_snapshotCache;
    quint64 m_snapshotGeneration = 0;
    // After a failed call: whether the server is gone (then the board is told).
    bool serverGone();
    bool subscribe(QString *error);
    void checkConnection();
    // On the connection's thread: the heartbeat's statement, or a reconnect.
    void probe();
    void connectionLost();
    bool insertHistory(QSqlDatabase &d, const QList<HistoryEvent> &events, QString *error);
};

} // namespace velto
