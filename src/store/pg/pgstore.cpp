/*
 * Keeps the ward, meaning its records, bed and room layout, snapshots, history, facility data and
 * settings, in PostgreSQL through one connection owned by a DatabaseThread. A public call made off
 * that thread re-enters itself there through onConnection, which returns a fallback value while
 * the connection is known lost and a heartbeat is reconnecting. Writes run in a transaction,
 * refuse rows that no longer hold what this terminal saw, and send pg_notify on ChangeChannel.
 * Other stores hear that notification through the driver and pass it to their listener on the
 * board's thread. A failure asks serverGone, which marks the connection lost once, and the
 * heartbeat's probe reconnects and announces Regained.
 */
#include "pgstore.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <algorithm>
#include <iterator>

#include "connectionstring.h"
#include "core/passwordhash.h"
#include "core/platform.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "store/folder/folderstore.h"
#include "store/picturefile.h"
#include "wardschema.h"
#include "wardsettings.h"

namespace velto {

namespace {

// The name under which the facility data is kept among a snapshot's files.
const QString FacilityFile = QStringLiteral("HOSPITAL_INFO.WBD");
// Every change of the ward is announced here to the other terminals.
const QString ChangeChannel = QStringLiteral("velto_ward");

QString placeName(RecordPlace place)
{
    // Only Kept gives "kept". Every other place gives "today", so snapshot references must be
    // routed elsewhere before they get here.
    return place == RecordPlace::Kept ? QStringLiteral("kept") : QStringLiteral("today");
}

bool exec(QSqlQuery &q, QString *error)
{
    // error may be null when the caller only needs the outcome.
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A statement that fails to prepare shows up when exec fails.
    q.prepare(sql);
    return q;
}

// No call may hold the board for long when the server or the network goes
// away: a bounded connect, statement and dead-peer detection. The ward's own
// settings win, in either form of the string.
QString boundedConnectionString(const QString &ward)
{
    // The defaults go in front, so any of these keywords set in the ward's own string wins. They
    // set a 5 s connect, keepalives after 2 s idle with two probes 1 s apart, a 4000 ms TCP user
    // timeout and a 5000 ms statement timeout.
    return connectionstring::withDefaults(ward,
                                          {{QStringLiteral("connect_timeout"), QStringLiteral("5")},
                                           {QStringLiteral("keepalives"), QStringLiteral("1")},
                                           {QStringLiteral("keepalives_idle"), QStringLiteral("2")},
                                           {QStringLiteral("keepalives_interval"), QStringLiteral("1")},
                                           {QStringLiteral("keepalives_count"), QStringLiteral("2")},
                                           {QStringLiteral("tcp_user_timeout"), QStringLiteral("4000")},
                                           {QStringLiteral("options"), QStringLiteral("-c statement_timeout=5000")}});
}

// A whole ward copied by a command-line run, never from the board.
constexpr int LongCallMs = 10 * 60 * 1000;

// How long a heartbeat may go unanswered before the connection is cut.
constexpr qint64 ProbeDeadlineMs = 2000;

// An empty text, never SQL's null (the driver binds a null QString as null).
QString text(const QString &s)
{
    // A null QString and "" differ only in isNull(). Only the null one is swapped for an empty
    // literal.
    return s.isNull() ? QStringLiteral("") : s;
}

// A snapshot holds files by the bytes of their names, as a folder does.
QByteArray fileName(const QString &name)
{
    // The name is encoded in the local file-name encoding, the same bytes a folder would hold.
    return QFile::encodeName(name);
}

// The same order as a folder listing by name.
QStringList sorted(QStringList names)
{
    // The server aggregates names in C collation, which may order some characters differently from
    // QString's operator<. The list is sorted again only when the two orders disagree.
    if (!std::is_sorted(names.begin(), names.end()))
        std::sort(names.begin(), names.end());
    return names;
}

// Thousands of names in one value: a row each costs the driver a result row
// and a variant per name. "/" is in no file name, so it cannot be in one.
QStringList nameList(QSqlQuery &q)
{
    // A null aggregate means there were no rows. It gives an empty list rather than the single ""
    // that splitting an empty string would give.
    if (!exec(q, nullptr) || !q.next() || q.isNull(0))
        return {};
    return sorted(q.value(0).toString().split(QLatin1Char('/')));
}

QString cacheKey(const RecordRef &ref)
{
    // Example: a Kept record "K1" with no snapshot gives "<place number>//K1". The place is
    // written as its enum number.
    return QString::number(int(ref.place)) + QLatin1Char('/') + ref.snapshot + QLatin1Char('/') + ref.key;
}

// Two stores never share a connection: each owns its own on its own thread.
QString uniqueName(const QString &name)
{
    static std::atomic<int> stores {0};
    // The counter is shared by every store in the process, so "ward" becomes "ward#1", then
    // "ward#2", and so on.
    return name + QLatin1Char('#') + QString::number(++stores);
}

// Today's layout when it cannot be read.
StoredLayout unreadLayout()
{
    StoredLayout layout;
    layout.beds.state = StoreRead::Failed;
    // badLine 1 marks the first line as the failing one.
    layout.beds.badLine = 1;
    return layout;
}

LayoutPart decodePart(const QByteArray &bytes)
{
    LayoutPart part;
    QList<int> bad;
    // The result is all or nothing: any undecodable line empties the part and reports the first
    // bad line number.
    textfile::decodeLinesEach(bytes, &part.lines, &bad);
    if (bad.isEmpty()) {
        part.state = StoreRead::Read;
    } else {
        part.lines.clear();
        part.state = StoreRead::Failed;
        part.badLine = bad.constFirst();
    }
    return part;
}

} // namespace

PgStore::PgStore(QString connectionString, QString lockPath, QString connectionName)
    : m_connectionString(std::move(connectionString))
    , m_lockPath(std::move(lockPath))
    , m_name(uniqueName(connectionName))
    , m_home(std::make_unique<QObject>())
    , m_thread(std::make_unique<DatabaseThread>())
{ }

PgStore::~PgStore()
{
    // The timers are stopped first, so no heartbeat is queued while the connection is torn down on
    // its own thread.
    m_heartbeat.reset();
    m_watchdog.reset();
    m_thread->run([this] {
        QObject::disconnect(m_notification);
        m_settings.reset();
        // The socket is forgotten before the close, so a later cut cannot hit a reused socket
        // number.
        m_thread->forgetConnection();
        {
            // The handle is scoped so that it is released before removeDatabase drops the
            // connection's name.
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            if (d.isValid())
                d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    });
    m_thread.reset();
}

template <class R, class F> R PgStore::onConnection(R whenLost, F &&f, int deadlineMs)
{
    // While the board waits for the server to come back, nothing waits for
    // it: not even behind the heartbeat's reconnect.
    if (m_lost && m_heartbeat)
        return whenLost;
    // run returns only after the job has ended, even past the deadline. So result is always f's
    // own answer, and whenLost is used only in the early return above.
    R result = whenLost;
    m_thread->run([&] { result = f(); }, deadlineMs);
    return result;
}

void PgStore::tell(Event event, const ChangeNotice &notice)
{
    QMetaObject::invokeMethod(
        m_home.get(),
        [this, event, notice] {
            // The listener is checked when the call is delivered on the board's thread, not when
            // it is queued.
            if (m_listener)
                m_listener(event, notice);
        },
        Qt::QueuedConnection);
}

QSqlDatabase PgStore::db() const
{
    // false means an existing connection is looked up without opening one.
    return QSqlDatabase::database(m_name, false);
}

bool PgStore::open(QString *error, int passwordIterations)
{
    if (!m_thread->onThread())
        return onConnection(false, [&] { return open(error, passwordIterations); });
    // The socket is watched before migrate and settings run, so a hang during either can be cut.
    QSqlDatabase d = wardschema::openConnection(boundedConnectionString(m_connectionString), m_name, error);
    m_thread->watchConnection(d);
    if (!d.isOpen() || !wardschema::migrate(d, error))
        return false;
    // The settings' own database jobs go through the same thread and its deadline.
    m_settings = std::make_unique<WardDatabaseSettings>(
        m_name, passwordIterations, [this](const std::function<void()> &job) { m_thread->run(job); });
    if (!m_settings->load(error))
        return false;
    // Listening starts last, so a notification never arrives before the settings are loaded.
    return subscribe(error);
}

bool PgStore::subscribe(QString *error)
{
    // Another terminal's change reaches this board without a click.
    QSqlDriver *driver = db().driver();
    // The previous handler is dropped so that a resubscription after a reconnect does not deliver
    // each notice twice.
    QObject::disconnect(m_notification);
    // A new session after a reconnect listens again.
    if (driver->subscribedToNotifications().contains(ChangeChannel))
        driver->unsubscribeFromNotification(ChangeChannel);
    if (!driver->subscribeToNotification(ChangeChannel)) {
        if (error)
            *error = driver->lastError().text();
        return false;
    }
    // Heard on the connection's thread, told on the board's.
    m_notification = QObject::connect(
        driver, &QSqlDriver::notification, m_home.get(),
        [this](const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload) {
            // Heard just before the server went: the reconnect reads it all.
            if (name != ChangeChannel || source != QSqlDriver::OtherSource || !m_listener || m_lost)
                return;
            // Snapshot changes drop the cached date list before the listener reads it again.
            const ChangeNotice notice = ChangeNotice::fromPayload(payload.toString());
            if (notice.touchesSnapshots())
                forgetSnapshots();
            m_listener(Event::Changed, notice);
        },
        Qt::QueuedConnection);
    return true;
}

void PgStore::setHeartbeat(int milliseconds)
{
    // The interval changes only once setChangeListener has created the timer.
    if (m_heartbeat)
        m_heartbeat->setInterval(milliseconds);
}

void PgStore::checkConnection()
{
    // The board never waits for the heartbeat: it runs on the connection's
    // thread, one at a time, and the watchdog cuts one left unanswered.
    if (m_probing.exchange(true))
        return;
    m_thread->post([this] {
        probe();
        m_probing = false;
    });
}

void PgStore::probe()
{
    QSqlDatabase d = db();
    // While the connection is up, a probe checks it with "select 1". Any failure, including a
    // closed handle, marks it lost.
    if (!m_lost) {
        QSqlQuery q(d);
        if (d.isOpen() && q.exec(QStringLiteral("select 1")))
            return;
        connectionLost();
        return;
    }
    // Reconnect; the notifications sent meanwhile are lost, so the board
    // reads everything again.
    m_thread->forgetConnection();
    d.close();
    // If the reopen or the subscription fails, m_lost stays set, and the next heartbeat tries
    // again.
    if (!d.open())
        return;
    m_thread->watchConnection(d);
    if (!subscribe(nullptr))
        return;
    forgetSnapshots(); // taken or deleted meanwhile, unheard
    m_lost = false;
    tell(Event::Regained, ChangeNotice::all());
}

void PgStore::connectionLost()
{
    // exchange means Lost is told once for each loss, however many calls fail.
    if (m_lost.exchange(true))
        return;
    tell(Event::Lost);
}

bool PgStore::serverGone()
{
    // While a heartbeat is reconnecting, onConnection answers true without asking.
    if (!m_thread->onThread())
        return onConnection(true, [&] { return serverGone(); });
    if (m_lost)
        return true;
    QSqlDatabase d = db();
    QSqlQuery q(d);
    // A statement error with the server still answering, such as a constraint failure, returns
    // false here and does not mark the connection lost.
    if (d.isOpen() && q.exec(QStringLiteral("select 1")))
        return false;
    connectionLost();
    return true;
}

bool PgStore::reachable()
{
    // Without a heartbeat (a command-line run) nothing else reconnects.
    if (m_lost && !m_heartbeat)
        m_thread->run([this] { probe(); });
    return !m_lost;
}

bool PgStore::lastReadRecord(const RecordRef &ref, StoredRecord *record)
{
    // Only the local cache is consulted, never the server. It is filled by readRecord and by a
    // committed apply.
    const auto it = m_lastRead.constFind(cacheKey(ref));
    if (it == m_lastRead.constEnd())
        return false;
    *record = *it;
    return true;
}

bool PgStore::connected() const
{
    bool open = false;
    // This runs on the thread directly, not through onConnection, so it waits even while a
    // heartbeat is reconnecting.
    m_thread->run([&] { open = db().isOpen(); });
    return open && !m_lost;
}

bool PgStore::prepare(QString *message)
{
    message->clear();
    return true; // the tables were made or brought up to date by open()
}

bool PgStore::lock(QString *message)
{
    // The lock object is made once and reused. unlock destroys it.
    if (!m_lock)
        m_lock = std::make_unique<platform::InstanceLock>(m_lockPath);
    return lockDataFolder(*m_lock, message);
}

void PgStore::unlock()
{
    m_lock.reset();
}

StoredLayout PgStore::readLayout(const QString &snapshot)
{
    if (!m_thread->onThread())
        return onConnection(unreadLayout(), [&] { return readLayout(snapshot); });
    StoredLayout layout;
    if (snapshot.isEmpty()) {
        QSqlQuery beds = prepared(db(), QStringLiteral("select entry, facts from ward_bed order by bed"));
        QSqlQuery rooms = prepared(db(), QStringLiteral("select number, colour from ward_room order by room"));
        // If either query fails, the whole layout is reported unread, and serverGone checks
        // whether the server is still there.
        if (!exec(beds, nullptr) || !exec(rooms, nullptr)) {
            serverGone();
            return unreadLayout();
        }
        // The facts are assumed readable until the first line that fails. After that, lines are no
        // longer parsed.
        layout.factsState = StoreRead::Read;
        while (beds.next()) {
            layout.beds.lines << beds.value(0).toString();
            BedFacts f;
            if (layout.factsState == StoreRead::Read && !parseBedFactsLine(beds.value(1).toString(), &f)) {
                // A later version's line this one cannot read: shown as
                // stored, never written over by this terminal.
                layout.factsState = StoreRead::Failed;
                // The size is taken after the append, so the number is 1-based. Example: the third
                // bed's facts failing gives 3.
                layout.factsBadLine = int(layout.beds.lines.size());
            }
            layout.facts << f;
        }
        // facts are either complete or empty, never partly filled.
        if (layout.factsState != StoreRead::Read)
            layout.facts.clear();
        while (rooms.next()) {
            layout.roomNumbers.lines << rooms.value(0).toString();
            layout.roomColours.lines << rooms.value(1).toString();
        }
        layout.beds.state = layout.roomNumbers.state = layout.roomColours.state = StoreRead::Read;
        return layout;
    }
    // The three parts are read in order with one prepared query, each bound to the day and the
    // part's file name.
    QSqlQuery q = prepared(db(), QStringLiteral("select content from snapshot_file where day = ? and name = ?"));
    // A missing or damaged part leaves the later ones unread, as in a folder.
    for (const auto &[name, part] :
         {std::pair {layoutfile::Beds, &layout.beds}, std::pair {layoutfile::RoomNumbers, &layout.roomNumbers},
          std::pair {layoutfile::RoomColours, &layout.roomColours}}) {
        q.addBindValue(snapshot);
        q.addBindValue(fileName(name));
        if (!exec(q, nullptr)) {
            serverGone();
            part->state = StoreRead::Failed;
            part->badLine = 1;
            return layout;
        }
        // A missing file returns at once, leaving this part and every later part
        // default-constructed.
        if (!q.next())
            return layout;
        *part = decodePart(q.value(0).toByteArray());
        if (part->state != StoreRead::Read)
            return layout;
    }
    return layout;
}

StoreRead PgStore::readRecord(const RecordRef &ref, StoredRecord *record, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(StoreRead::Failed, [&] { return readRecord(ref, record, error); });
    // An empty key is Missing without the server being asked.
    if (ref.key.isEmpty())
        return StoreRead::Missing;
    // With no heartbeat running, a lost connection is retried here before the read.
    if (!reachable())
        return StoreRead::Failed;
    QSqlQuery q;
    if (ref.place == RecordPlace::Snapshot) {
        // A snapshot imported from a Windows PC may name it in code page 932.
        QByteArray cp932;
        // If the key cannot be encoded that way, both names fall back to the same local-encoded
        // bytes.
        if (!textfile::encode(ref.key, &cp932, nullptr))
            cp932 = fileName(ref.key);
        // "order by name = ? desc" ranks the exact local-encoded name first, so it wins when both
        // spellings are stored.
        q = prepared(db(), QStringLiteral("select content from snapshot_file where day = ? and name in (?, ?)"
                                          " order by name = ? desc limit 1"));
        q.addBindValue(ref.snapshot);
        q.addBindValue(fileName(ref.key));
        q.addBindValue(cp932);
        q.addBindValue(fileName(ref.key));
    } else {
        q = prepared(db(), QStringLiteral("select content from patient_record where place = ? and key = ?"));
        q.addBindValue(placeName(ref.place));
        q.addBindValue(ref.key);
    }
    if (!exec(q, error)) {
        serverGone();
        return StoreRead::Failed;
    }
    if (!q.next())
        return StoreRead::Missing;
    *record = StoredRecord::fromStoredForm(q.value(0).toByteArray());
    // The cache is updated only on a successful read. A Missing result leaves any earlier entry as
    // it was.
    m_lastRead.insert(cacheKey(ref), *record);
    return StoreRead::Read;
}

bool PgStore::hasRecord(const RecordRef &ref)
{
    StoredRecord record;
    return readRecord(ref, &record, nullptr) == StoreRead::Read;
}

QStringList PgStore::keptRecords()
{
    if (!m_thread->onThread())
        return onConnection(QStringList(), [&] { return keptRecords(); });
    // All kept keys come in one aggregated row, joined with '/', in C-collation order.
    QSqlQuery q = prepared(
        db(), QStringLiteral(
                  "select string_agg(key, '/' order by key collate \"C\") from patient_record where place = 'kept'"));
    return nameList(q);
}

bool PgStore::readPhoto(const RecordRef &ref, const QString &storedPath, QByteArray *bytes)
{
    if (!m_thread->onThread())
        return onConnection(false, [&] { return readPhoto(ref, storedPath, bytes); });
    // A snapshot's record shows the picture the patient's record still
    // keeps under the same path, else the file itself where it can be read.
    QSqlQuery q = ref.place == RecordPlace::Snapshot
                      ? prepared(db(), QStringLiteral("select photo from patient_record where key = ?"
                                                      " and photo_path = ? and photo is not null limit 1"))
                      : prepared(db(), QStringLiteral("select photo from patient_record where place = ? and key = ?"
                                                      " and photo is not null"));
    // A snapshot's picture may come from the record in either place, as long as its photo_path
    // matches.
    if (ref.place == RecordPlace::Snapshot) {
        q.addBindValue(ref.key);
        q.addBindValue(text(storedPath));
    } else {
        q.addBindValue(placeName(ref.place));
        q.addBindValue(ref.key);
    }
    if (exec(q, nullptr) && q.next()) {
        *bytes = q.value(0).toByteArray();
        return true;
    }
    // Only a snapshot falls back to reading the picture file from disk.
    return ref.place == RecordPlace::Snapshot && readPictureFile(storedPath, bytes) == PictureRead::Read;
}

bool PgStore::notifyOthers(QSqlDatabase &d, const ChangeNotice &notice, QString *error)
{
    // Sent when the transaction commits, never for one rolled back.
    QSqlQuery q = prepared(d, QStringLiteral("select pg_notify(?, ?)"));
    q.addBindValue(ChangeChannel);
    q.addBindValue(notice.payload());
    return exec(q, error);
}

void PgStore::forgetSnapshots()
{
    // Bumping the generation makes a snapshots() read that began before this call discard its
    // result.
    const std::lock_guard<std::mutex> lock(m_snapshotMutex);
    m_snapshotCache.reset();
    ++m_snapshotGeneration;
}

void PgStore::setChangeListener(ChangeListener listener)
{
    // Clearing the listener stops both timers. After that, reconnects happen only through
    // reachable().
    m_listener = std::move(listener);
    if (!m_listener) {
        m_heartbeat.reset();
        m_watchdog.reset();
        return;
    }
    if (!m_heartbeat) {
        m_heartbeat = std::make_unique<QTimer>();
        m_heartbeat->setInterval(2000);
        // The connect has no receiver object, so the tick runs on the thread where the timer
        // lives, which is the board's.
        QObject::connect(m_heartbeat.get(), &QTimer::timeout, [this] { checkConnection(); });
        m_heartbeat->start();
        // A heartbeat the server leaves unanswered: the connection is cut,
        // the heartbeat fails and the board shows the banner, all within
        // seconds of the server hanging.
        m_watchdog = std::make_unique<QTimer>();
        m_watchdog->setInterval(250);
        QObject::connect(m_watchdog.get(), &QTimer::timeout, [this] {
            // With the watchdog checking every 250 ms and a 2000 ms limit, a hung probe is cut
            // between about 2000 and 2250 ms after its job started.
            if (m_probing && m_thread->runningFor() > ProbeDeadlineMs)
                m_thread->cut();
        });
        m_watchdog->start();
    }
}

bool PgStore::applyLayout(QSqlDatabase &d, const WardChange &change, bool *conflict, ChangeNotice *notice,
                          QString *error)
{
    // A bed or room the terminal saw nothing stored for is taken against
    // what is stored now, and written only where it differs.
    QList<BedChange> beds = change.beds;
    QList<RoomChange> rooms = change.rooms;
    // If any change has no before value, the current layout is read once to fill it in. An index
    // past the stored lines reads as an empty string.
    const bool unseen = std::any_of(beds.begin(), beds.end(), [](const BedChange &c) { return !c.before; })
                        || std::any_of(rooms.begin(), rooms.end(), [](const RoomChange &c) { return !c.before; });
    if (unseen) {
        const StoredLayout now = readLayout(QString());
        for (BedChange &c : beds) {
            if (!c.before)
                c.before = now.beds.lines.value(c.bed);
        }
        for (RoomChange &c : rooms) {
            if (!c.before)
                c.before = RoomFacts {now.roomNumbers.lines.value(c.room), now.roomColours.lines.value(c.room)};
        }
    }
    // The beds whose facts change; their entry is checked too, so that a
    // bed another terminal filled meanwhile is not reserved or closed blind.
    QList<BedChange> facts;
    // The facts changes are collected before the no-op filter, so a bed whose entry stays the same
    // but whose facts change is still written.
    std::copy_if(beds.begin(), beds.end(), std::back_inserter(facts), [](const BedChange &c) { return c.facts; });
    beds.erase(std::remove_if(beds.begin(), beds.end(), [](const BedChange &c) { return *c.before == c.after; }),
               beds.end());
    rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [](const RoomChange &c) { return *c.before == c.after; }),
                rooms.end());
    for (const BedChange &c : std::as_const(beds)) {
        // A bed or room outside the ward's shape fails the whole change.
        if (c.bed < 0 || c.bed >= wardshape::BedCount)
            return false;
        notice->beds << c.bed;
    }
    for (const BedChange &c : std::as_const(facts)) {
        if (c.bed < 0 || c.bed >= wardshape::BedCount)
            return false;
        // A bed listed in the notice for its entry is not listed a second time for its facts.
        if (!notice->beds.contains(c.bed))
            notice->beds << c.bed;
    }
    for (const RoomChange &c : std::as_const(rooms)) {
        if (c.room < 0 || c.room >= wardshape::RoomCount)
            return false;
        notice->rooms << c.room;
    }
    // Emptied first, so an exchange never names one record on two beds,
    // not even for a moment; each only if it still holds what this
    // terminal saw.
    for (const BedChange &c : std::as_const(beds)) {
        // First pass: each changed bed is emptied only if it still holds its before value.
        // Example: beds 3 and 5 swap records A and B. Both are emptied, then B and A are written,
        // so A is never named on two beds at once.
        QSqlQuery q = prepared(d, QStringLiteral("update ward_bed set entry = '', version = version + 1"
                                                 " where bed = ? and entry = ?"));
        q.addBindValue(c.bed);
        q.addBindValue(text(*c.before));
        if (!exec(q, error))
            return false;
        // One affected row is required. Zero means another terminal changed the bed after this
        // terminal read it.
        if (q.numRowsAffected() != 1) {
            *conflict = true;
            return false;
        }
    }
    // The second pass writes the new entries. The version was already raised in the first pass.
    for (const BedChange &c : std::as_const(beds)) {
        QSqlQuery q = prepared(d, QStringLiteral("update ward_bed set entry = ? where bed = ?"));
        q.addBindValue(text(c.after));
        q.addBindValue(c.bed);
        if (!exec(q, error)) {
            // A record named by a bed another terminal just filled.
            *conflict = q.lastError().nativeErrorCode() == QLatin1String("23505");
            return false;
        }
    }
    for (const BedChange &c : std::as_const(facts)) {
        // The facts change only where the bed's entry is the one this change leaves there. When
        // the terminal saw facts, they must also still match.
        QSqlQuery q = prepared(d, c.factsBefore ? QStringLiteral("update ward_bed set facts = ?, version = version + 1"
                                                                 " where bed = ? and entry = ? and facts = ?")
                                                : QStringLiteral("update ward_bed set facts = ?, version = version + 1"
                                                                 " where bed = ? and entry = ?"));
        q.addBindValue(text(bedFactsLine(*c.facts)));
        q.addBindValue(c.bed);
        q.addBindValue(text(c.after));
        if (c.factsBefore)
            q.addBindValue(text(bedFactsLine(*c.factsBefore)));
        if (!exec(q, error))
            return false;
        if (q.numRowsAffected() != 1) {
            *conflict = true;
            return false;
        }
    }
    for (const RoomChange &c : std::as_const(rooms)) {
        // A room is updated only if both its number and its colour still match what was seen.
        QSqlQuery q = prepared(d, QStringLiteral("update ward_room set number = ?, colour = ?, version = version + 1"
                                                 " where room = ? and number = ? and colour = ?"));
        q.addBindValue(text(c.after.number));
        q.addBindValue(text(c.after.colour));
        q.addBindValue(c.room);
        q.addBindValue(text(c.before->number));
        q.addBindValue(text(c.before->colour));
        if (!exec(q, error))
            return false;
        if (q.numRowsAffected() != 1) {
            *conflict = true;
            return false;
        }
    }
    return true;
}

ChangeResult PgStore::apply(const WardChange &change, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(ChangeResult::NotSaved, [&] { return apply(change, error); });
    // Records are written to or removed from only the kept and today places, and every key must be
    // non-empty. error receives the offending key.
    for (const RecordWrite &w : change.writes) {
        if (w.ref.place == RecordPlace::Snapshot || w.ref.key.isEmpty()) {
            if (error)
                *error = w.ref.key;
            return ChangeResult::Failed;
        }
    }
    for (const RecordRef &r : change.removals) {
        if (r.place == RecordPlace::Snapshot || r.key.isEmpty()) {
            if (error)
                *error = r.key;
            return ChangeResult::Failed;
        }
    }
    if (!reachable())
        return ChangeResult::NotSaved;
    QSqlDatabase d = db();
    if (!d.transaction()) {
        if (error)
            *error = d.lastError().text();
        // serverGone separates a server that has gone away (NotSaved) from one that refused the
        // transaction (Failed).
        return serverGone() ? ChangeResult::NotSaved : ChangeResult::Failed;
    }
    bool ok = true;
    bool conflict = false;
    ChangeNotice notice;
    // The notice names every key written or removed, each once.
    for (const RecordWrite &w : change.writes)
        notice.records << w.ref.key;
    for (const RecordRef &r : change.removals) {
        if (!notice.records.contains(r.key))
            notice.records << r.key;
    }
    notice.history = !change.events.isEmpty();
    for (const RecordWrite &w : change.writes) {
        if (!ok)
            break;
        // "for update" locks the row until commit, so no other terminal can save between this
        // check and the upsert. A missing row counts as a conflict.
        if (w.expected) {
            // Saved by another terminal since this one read it: refused.
            QSqlQuery now = prepared(d, QStringLiteral("select content from patient_record where place = ? and key = ?"
                                                       " for update"));
            now.addBindValue(placeName(w.ref.place));
            now.addBindValue(w.ref.key);
            ok = exec(now, error);
            if (ok && (!now.next() || now.value(0).toByteArray() != w.expected->storedForm())) {
                conflict = true;
                ok = false;
                break;
            }
        }
        QString photoPath;
        // A null bytea variant makes the driver bind SQL null.
        QVariant photo(QMetaType(QMetaType::QByteArray)); // null
        bool keepPhoto = false;
        // A given path takes the given bytes. With no bytes, keepPhoto asks the upsert to keep the
        // stored picture.
        if (w.photoPath) {
            // A picture that cannot be read here stays as stored, if the
            // record still names it.
            photoPath = *w.photoPath;
            if (w.photo)
                photo = *w.photo;
            else
                keepPhoto = true;
        } else {
            // A record moved whole (discharge, readmission) takes its picture.
            const auto from = std::find_if(change.removals.begin(), change.removals.end(), [&](const RecordRef &r) {
                return r.key == w.ref.key && r.place != w.ref.place;
            });
            // The picture is taken from a removed row with the same key in the other place, which
            // is a move, or else from the record's own row. If neither row exists, both path and
            // photo stay empty.
            const RecordRef source = from != change.removals.end() ? *from : w.ref;
            QSqlQuery old = prepared(d, QStringLiteral("select photo_path, photo from patient_record"
                                                       " where place = ? and key = ?"));
            old.addBindValue(placeName(source.place));
            old.addBindValue(source.key);
            ok = exec(old, error);
            if (ok && old.next()) {
                photoPath = old.value(0).toString();
                photo = old.value(1);
            }
        }
        // Example: a save with photoPath "p.jpg" and no bytes keeps the stored picture when the
        // stored path is also "p.jpg". If the stored path differs, the photo becomes null.
        QSqlQuery q
            = prepared(d, QStringLiteral("insert into patient_record (place, key, content, photo_path, photo)"
                                         " values (?, ?, ?, ?, ?) on conflict (place, key) do update set"
                                         " content = excluded.content, photo_path = excluded.photo_path,"
                                         " photo = case when ? and patient_record.photo_path = excluded.photo_path"
                                         " then patient_record.photo else excluded.photo end,"
                                         " version = patient_record.version + 1"));
        q.addBindValue(placeName(w.ref.place));
        q.addBindValue(w.ref.key);
        q.addBindValue(w.record.storedForm());
        q.addBindValue(text(photoPath));
        q.addBindValue(photo);
        q.addBindValue(keepPhoto);
        // ok is tested first, so a failed check or read above skips the upsert.
        ok = ok && exec(q, error);
    }
    if (ok && change.savesLayout)
        ok = applyLayout(d, change, &conflict, &notice, error);
    // The badges of a record saved go to the bed that names it now.
    for (auto it = change.recordBadges.cbegin(); ok && it != change.recordBadges.cend(); ++it) {
        // The bed that names the record is locked until commit. If no bed names it, the facts
        // cannot be read, or the badges already match, nothing is written.
        QSqlQuery q = prepared(d, QStringLiteral("select bed, facts from ward_bed where entry = ? for update"));
        q.addBindValue(it.key());
        ok = exec(q, error);
        BedFacts facts;
        if (!ok || !q.next() || !parseBedFactsLine(q.value(1).toString(), &facts) || facts.badges == it.value())
            continue; // no bed names it, or a later version's line that this one leaves as it is
        const int bed = q.value(0).toInt();
        facts.badges = it.value();
        QSqlQuery set
            = prepared(d, QStringLiteral("update ward_bed set facts = ?, version = version + 1 where bed = ?"));
        set.addBindValue(text(bedFactsLine(facts)));
        set.addBindValue(bed);
        ok = exec(set, error);
        if (!notice.beds.contains(bed))
            notice.beds << bed;
    }
    // Removals run after the writes, so a moved record's picture is copied from its old row before
    // that row is deleted.
    for (const RecordRef &r : change.removals) {
        const bool written
            = std::any_of(change.writes.begin(), change.writes.end(), [&](const RecordWrite &w) { return w.ref == r; });
        if (written)
            continue; // removing what this change writes would lose it
        if (!ok)
            break;
        // A today record removed "as read" is deleted only if its content is still the stored form
        // this terminal read.
        const bool asRead = r.place == RecordPlace::Today && change.removedAsRead.contains(r.key);
        QSqlQuery q = prepared(d, asRead ? QStringLiteral("delete from patient_record"
                                                          " where place = ? and key = ? and content = ?")
                                         : QStringLiteral("delete from patient_record where place = ? and key = ?"));
        q.addBindValue(placeName(r.place));
        q.addBindValue(r.key);
        if (asRead)
            q.addBindValue(change.removedAsRead.value(r.key).storedForm());
        ok = exec(q, error);
        // A record moved (discharged, readmitted) must still be where this
        // terminal saw it: gone means another terminal moved or erased it
        // first, and moving it now would bring it back.
        const bool moved = std::any_of(change.writes.begin(), change.writes.end(),
                                       [&](const RecordWrite &w) { return w.ref.key == r.key; });
        // A plain removal of a row that is already gone is accepted. A move, or an as-read
        // removal, that finds nothing is a conflict.
        if (ok && (moved || asRead) && q.numRowsAffected() == 0) {
            conflict = true;
            ok = false;
        }
    }
    // History and the notification come last, inside the same transaction, so they stand or fall
    // with it.
    if (ok)
        ok = insertHistory(d, change.events, error);
    ok = ok && notifyOthers(d, notice, error);
    if (ok) {
        // The hook runs just before the commit, after every statement has succeeded.
        if (m_beforeCommit)
            m_beforeCommit();
        if (d.commit()) {
            // Once committed, the cache drops the removed references and holds each written record
            // exactly as written.
            for (const RecordRef &r : change.removals)
                m_lastRead.remove(cacheKey(r));
            for (const RecordWrite &w : change.writes)
                m_lastRead.insert(cacheKey(w.ref), w.record);
            return ChangeResult::Done;
        }
        if (error)
            *error = d.lastError().text();
        d.rollback();
        // The commit went out and no answer came back: it may be stored.
        return serverGone() ? ChangeResult::Unknown : ChangeResult::Failed;
    }
    // A conflict takes precedence over the server check.
    d.rollback();
    if (conflict)
        return ChangeResult::Conflict;
    // Never committed: a change cut off before its commit is not stored.
    return serverGone() ? ChangeResult::NotSaved : ChangeResult::Failed;
}

bool PgStore::insertHistory(QSqlDatabase &d, const QList<HistoryEvent> &events, QString *error)
{
    for (const HistoryEvent &e : events) {
        // "on conflict (id) do nothing" skips an event whose id is already stored, so replaying or
        // importing the same history adds nothing twice.
        QSqlQuery q = prepared(d, QStringLiteral("insert into ward_history (id, at, login_id, staff_name, kind, room,"
                                                 " bed, patient_key, detail) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                                 " on conflict (id) do nothing"));
        for (const QString &value :
             {e.id, e.time, e.loginId, e.staffName, e.kind, e.room, e.bed, e.patientKey, e.detail})
            q.addBindValue(text(value));
        if (!exec(q, error))
            return false;
    }
    return true;
}

bool PgStore::readHistory(QList<HistoryEvent> *events, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(false, [&] { return readHistory(events, error); });
    // seq gives the order in which events were stored.
    QSqlQuery q = prepared(db(), QStringLiteral("select id, at, login_id, staff_name, kind, room, bed, patient_key,"
                                                " detail from ward_history order by seq"));
    if (!exec(q, error)) {
        serverGone();
        return false;
    }
    QList<HistoryEvent> all;
    while (q.next()) {
        HistoryEvent e;
        QString *fields[]
            = {&e.id, &e.time, &e.loginId, &e.staffName, &e.kind, &e.room, &e.bed, &e.patientKey, &e.detail};
        // The first HistoryFieldCount columns are read into the fields in the select's order.
        for (int i = 0; i < HistoryFieldCount; ++i)
            *fields[i] = q.value(i).toString();
        all.append(e);
    }
    *events = all;
    return true;
}

bool PgStore::hasFacility()
{
    QByteArray bytes;
    return readFacility(&bytes, nullptr) == StoreRead::Read;
}

StoreRead PgStore::readFacility(QByteArray *bytes, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(StoreRead::Failed, [&] { return readFacility(bytes, error); });
    // The facility data is a single row, with id 1.
    QSqlQuery q = prepared(db(), QStringLiteral("select content from facility where id = 1"));
    if (!exec(q, error)) {
        serverGone();
        return StoreRead::Failed;
    }
    if (!q.next())
        return StoreRead::Missing;
    *bytes = q.value(0).toByteArray();
    return StoreRead::Read;
}

ChangeResult PgStore::writeFacility(const QByteArray &bytes, const std::optional<QByteArray> &expected, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(ChangeResult::NotSaved, [&] { return writeFacility(bytes, expected, error); });
    // One statement each way, so two terminals cannot both pass the check.
    QSqlQuery q;
    // There are three modes. No expected value writes unconditionally. An empty expected value
    // inserts only if no row exists yet. Otherwise the update applies only where the stored
    // content equals the expected value.
    if (!expected) {
        q = prepared(db(), QStringLiteral("insert into facility (id, content) values (1, ?) on conflict (id)"
                                          " do update set content = excluded.content,"
                                          " version = facility.version + 1"));
        q.addBindValue(bytes);
    } else if (expected->isEmpty()) {
        q = prepared(db(), QStringLiteral("insert into facility (id, content) values (1, ?)"
                                          " on conflict (id) do nothing"));
        q.addBindValue(bytes);
    } else {
        q = prepared(db(), QStringLiteral("update facility set content = ?, version = version + 1"
                                          " where id = 1 and content = ?"));
        q.addBindValue(bytes);
        q.addBindValue(*expected);
    }
    if (!reachable())
        return ChangeResult::NotSaved;
    if (!exec(q, error)) {
        // One statement, committed by the server as it runs: an answer lost
        // on the way may hide a stored form.
        return serverGone() ? ChangeResult::Unknown : ChangeResult::Failed;
    }
    // Example: with an empty expected value and a row already stored by another terminal, the
    // insert does nothing, 0 rows are affected, and the result is Conflict.
    if (expected && q.numRowsAffected() != 1) {
        if (error)
            *error = storetext::ChangedElsewhere;
        return ChangeResult::Conflict;
    }
    return ChangeResult::Done;
}

QStringList PgStore::snapshots()
{
    quint64 generation = 0;
    {
        const std::lock_guard<std::mutex> lock(m_snapshotMutex);
        // The cache is checked before the thread hop, so a cached list returns without waiting on
        // the connection.
        if (m_snapshotCache)
            return *m_snapshotCache;
        generation = m_snapshotGeneration;
    }
    if (!m_thread->onThread())
        return onConnection(QStringList(), [&] { return snapshots(); });
    QSqlQuery q
        = prepared(db(), QStringLiteral("select string_agg(day, '/' order by day collate \"C\") from snapshot_day"));
    // A failed read returns an empty list and is not cached.
    if (!exec(q, nullptr) || !q.next())
        return {};
    const QStringList names = q.isNull(0) ? QStringList() : sorted(q.value(0).toString().split(QLatin1Char('/')));
    {
        // Only a list that was read is kept.
        const std::lock_guard<std::mutex> lock(m_snapshotMutex);
        // The list is stored only if no forgetSnapshots happened while it was being read.
        if (generation == m_snapshotGeneration)
            m_snapshotCache = names;
    }
    return names;
}

bool PgStore::todayLayoutFiles(QList<QPair<QString, QByteArray>> *files, QString *error)
{
    // This runs on the connection's thread, inside the caller's transaction when one is open.
    // Unreadable beds fail the whole copy.
    const StoredLayout l = readLayout(QString());
    if (l.beds.state != StoreRead::Read)
        return false;
    for (const auto &[name, part] :
         {std::pair {layoutfile::Beds, &l.beds}, std::pair {layoutfile::RoomNumbers, &l.roomNumbers},
          std::pair {layoutfile::RoomColours, &l.roomColours}}) {
        QByteArray bytes;
        if (!textfile::encodeLines(name, part->lines, &bytes, error))
            return false;
        files->append({name, bytes});
    }
    return true;
}

SnapshotCopy PgStore::takeSnapshot(const QString &day, const QString &keepIfPresent)
{
    return copySnapshot(day, keepIfPresent, false);
}

SnapshotCopy PgStore::takeDayEndSnapshot(const QString &day, const QString &keepIfPresent)
{
    return copySnapshot(day, keepIfPresent, true);
}

SnapshotCopy PgStore::copySnapshot(const QString &day, const QString &keepIfPresent, bool dayEnd)
{
    if (!m_thread->onThread())
        return onConnection(SnapshotCopy(), [&] { return copySnapshot(day, keepIfPresent, dayEnd); });
    SnapshotCopy r;
    QSqlDatabase d = db();
    QString error;
    // An empty day, or a transaction that fails to start, returns a SnapshotCopy with started
    // false.
    if (day.isEmpty() || !d.transaction())
        return r;
    if (dayEnd) {
        // The day's one claim: a terminal that finds it taken waits here
        // for the first one's commit and then copies nothing.
        QSqlQuery claim = prepared(
            d, QStringLiteral("insert into day_end_snapshot (day, taken_by) values (?, ?) on conflict do nothing"));
        claim.addBindValue(day);
        claim.addBindValue(QSysInfo::machineHostName());
        if (!exec(claim, &error)) {
            d.rollback();
            r.started = true;
            r.failed << day + QStringLiteral(": ") + error;
            return r;
        }
        // Zero rows means the day's claim already exists. The transaction is rolled back, and
        // nothing is copied.
        if (claim.numRowsAffected() < 1) {
            d.rollback();
            r.started = true;
            r.takenElsewhere = true;
            forgetSnapshots(); // the day is there now, whether its notice was heard or not
            return r;
        }
    }
    // The day's files: the records in their beds' ward, the layout and the
    // facility information, as the folder store's "DB" holds them.
    QList<QPair<QString, QByteArray>> files;
    QSqlQuery records = prepared(d, QStringLiteral("select key, content from patient_record where place = 'today'"));
    bool ok = exec(records, &error);
    while (ok && records.next())
        files.append({records.value(0).toString(), records.value(1).toByteArray()});
    ok = ok && todayLayoutFiles(&files, &error);
    QByteArray facility;
    // A facility that is missing, or that fails to read, is simply left out of the day's files.
    if (ok && readFacility(&facility, &error) == StoreRead::Read)
        files.append({FacilityFile, facility});

    // The day row may already exist, as it does for a snapshot taken again on the same day.
    QSqlQuery dayRow = prepared(d, QStringLiteral("insert into snapshot_day (day) values (?) on conflict do nothing"));
    dayRow.addBindValue(day);
    ok = ok && exec(dayRow, &error);
    QStringList copied;
    for (const auto &file : std::as_const(files)) {
        if (!ok)
            break;
        // The one file named by keepIfPresent is not overwritten if the day already holds it. It
        // is reported as kept instead.
        if (!keepIfPresent.isEmpty() && file.first == keepIfPresent) {
            QSqlQuery exists = prepared(d, QStringLiteral("select 1 from snapshot_file where day = ? and name = ?"));
            exists.addBindValue(day);
            exists.addBindValue(fileName(file.first));
            ok = exec(exists, &error);
            if (ok && exists.next()) {
                r.kept << file.first;
                continue;
            }
        }
        // Every other file replaces whatever the day held under that name.
        QSqlQuery q = prepared(d, QStringLiteral("insert into snapshot_file (day, name, content) values (?, ?, ?)"
                                                 " on conflict (day, name) do update set content = excluded.content"));
        q.addBindValue(day);
        q.addBindValue(fileName(file.first));
        q.addBindValue(file.second);
        ok = exec(q, &error);
        copied << file.first;
    }
    ChangeNotice notice;
    notice.snapshots << day;
    ok = ok && notifyOthers(d, notice, &error);
    const bool committed = ok && d.commit();
    // The cache is dropped whether or not the commit succeeds.
    forgetSnapshots();
    if (committed) {
        r.started = true;
        r.copied = copied;
        return r;
    }
    d.rollback();
    // After a rollback nothing is stored, so nothing counts as kept, and every file is reported
    // failed with the one error.
    r.kept.clear();
    r.started = true;
    for (const auto &file : std::as_const(files))
        r.failed << file.first + QStringLiteral(": ") + (error.isEmpty() ? d.lastError().text() : error);
    return r;
}

bool PgStore::removeSnapshot(const QString &name, const QList<HistoryEvent> &events, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(false, [&] { return removeSnapshot(name, events, error); });
    // error must not be null. It is cleared and written without a check.
    error->clear();
    QSqlDatabase d = db();
    if (!d.transaction()) {
        *error = d.lastError().text();
        return false;
    }
    QSqlQuery q = prepared(d, QStringLiteral("delete from snapshot_day where day = ?"));
    q.addBindValue(name);
    bool ok = exec(q, error);
    // Zero rows means no such day. The day's name is given as the error.
    if (ok && q.numRowsAffected() < 1) {
        *error = name;
        ok = false;
    }
    ok = ok && insertHistory(d, events, error);
    // The other date lists lose the day.
    ChangeNotice notice;
    notice.snapshots << name;
    notice.history = !events.isEmpty();
    ok = ok && notifyOthers(d, notice, error);
    const bool committed = ok && d.commit();
    forgetSnapshots();
    if (committed)
        return true;
    // ok is still true only when the commit itself failed, so its error comes from the database.
    if (ok)
        *error = d.lastError().text();
    d.rollback();
    return false;
}

bool PgStore::isEmptyWard(bool *empty, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(
            false, [&] { return isEmptyWard(empty, error); }, LongCallMs);
    // The first column adds up the records, the days and the occupied beds. The second column
    // counts the accounts.
    QSqlQuery q = prepared(db(), QStringLiteral("select (select count(*) from patient_record)"
                                                " + (select count(*) from snapshot_day)"
                                                " + (select count(*) from ward_bed where entry <> ''),"
                                                " (select count(*) from staff_account)"));
    if (!exec(q, error) || !q.next())
        return false;
    // Any content, or more than one account, means the ward is not empty. With no accounts it is
    // empty.
    if (q.value(0).toInt() != 0 || q.value(1).toInt() > 1) {
        *empty = false;
        return true;
    }
    if (q.value(1).toInt() == 0) {
        *empty = true;
        return true;
    }
    // The one account must be the built-in one as the first start made it.
    QSqlQuery account
        = prepared(db(), QStringLiteral("select login_id, authority, staff_name, password_hash from staff_account"));
    if (!exec(account, error) || !account.next())
        return false;
    *empty = account.value(0).toString() == QLatin1String("Administrator") && account.value(1).toInt() == 2
             && account.value(2).toString() == QStringLiteral("管理者")
             && passwordhash::verifyPassword(QStringLiteral("Brellowinster"), account.value(3).toString());
    return true;
}

bool PgStore::importWard(const WardImage &ward, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(
            false, [&] { return importWard(ward, error); }, LongCallMs);
    QList<StaffAccount> rows;
    if (!staffRows(ward.settings, &rows, error))
        return false;
    // A settings file written by this version already holds hashes.
    for (StaffAccount &row : rows) {
        // A plain password is hashed with the settings' iteration count, or 100000 when no
        // settings are loaded.
        if (!passwordhash::isPasswordHash(row.password))
            row.password = passwordhash::hashPassword(row.password, m_settings ? m_settings->iterations() : 100000);
    }

    QSqlDatabase d = db();
    if (!d.transaction()) {
        if (error)
            *error = d.lastError().text();
        return false;
    }
    // Another terminal must not fill the ward between the check and the copy.
    // (Not a prepared statement: the server prepares no LOCK.)
    QSqlQuery lockTables(d);
    bool ok = lockTables.exec(QStringLiteral("lock table ward_bed, patient_record, snapshot_day, staff_account"
                                             " in exclusive mode"));
    if (!ok && error)
        *error = lockTables.lastError().text();
    bool empty = false;
    // The emptiness check runs inside the locked transaction, so the decision and the copy are one
    // step.
    ok = ok && isEmptyWard(&empty, error);
    if (ok && !empty) {
        if (error)
            *error = QStringLiteral("refused: the ward is not empty");
        ok = false;
    }
    for (const WardImage::Record &r : ward.records) {
        if (!ok)
            break;
        QSqlQuery q = prepared(d, QStringLiteral("insert into patient_record (place, key, content, photo_path, photo)"
                                                 " values (?, ?, ?, ?, ?)"));
        q.addBindValue(placeName(r.place));
        q.addBindValue(r.key);
        q.addBindValue(r.bytes);
        q.addBindValue(text(r.photoPath));
        q.addBindValue(r.photo ? QVariant(*r.photo) : QVariant(QMetaType(QMetaType::QByteArray)));
        ok = exec(q, error);
    }
    if (ok && ward.layout) {
        const LayoutLines &l = *ward.layout;
        for (int bed = 0; ok && bed < l.beds.size(); ++bed) {
            QSqlQuery q = prepared(d, QStringLiteral("update ward_bed set entry = ? where bed = ?"));
            q.addBindValue(text(l.beds.at(bed)));
            q.addBindValue(bed);
            ok = exec(q, error);
        }
        for (int room = 0; ok && room < l.roomNumbers.size(); ++room) {
            QSqlQuery q = prepared(d, QStringLiteral("update ward_room set number = ?, colour = ? where room = ?"));
            q.addBindValue(text(l.roomNumbers.at(room)));
            // value() gives "" when the colour list is shorter than the number list.
            q.addBindValue(text(l.roomColours.value(room)));
            q.addBindValue(room);
            ok = exec(q, error);
        }
    }
    for (auto day = ward.snapshots.constBegin(); ok && day != ward.snapshots.constEnd(); ++day) {
        QSqlQuery q = prepared(d, QStringLiteral("insert into snapshot_day (day) values (?)"));
        q.addBindValue(day.key());
        ok = exec(q, error);
        for (const WardImage::File &f : day.value()) {
            if (!ok)
                break;
            QSqlQuery file = prepared(d, QStringLiteral("insert into snapshot_file (day, name, content)"
                                                        " values (?, ?, ?)"));
            file.addBindValue(day.key());
            file.addBindValue(f.name);
            file.addBindValue(f.content);
            ok = exec(file, error);
        }
    }
    if (ok && ward.facility) {
        QSqlQuery q = prepared(d, QStringLiteral("insert into facility (id, content) values (1, ?) on conflict (id)"
                                                 " do update set content = excluded.content,"
                                                 " version = facility.version + 1"));
        q.addBindValue(*ward.facility);
        ok = exec(q, error);
    }
    ok = ok && writeAccountsAndOptions(d, rows, ward.settings, error);
    ok = ok && insertHistory(d, ward.history, error);
    const bool committed = ok && d.commit();
    // The cache is dropped on success and on failure alike, and the settings are reloaded only
    // after a commit.
    forgetSnapshots();
    if (committed) {
        if (m_settings)
            m_settings->reload();
        return true;
    }
    if (ok && error)
        *error = d.lastError().text();
    d.rollback();
    return false;
}

bool PgStore::readWard(WardImage *ward, QString *error)
{
    if (!m_thread->onThread())
        return onConnection(
            false, [&] { return readWard(ward, error); }, LongCallMs);
    WardImage w;
    // Unreadable beds refuse the whole read, with "ward_bed" as the error.
    const StoredLayout l = readLayout(QString());
    if (l.beds.state != StoreRead::Read) {
        if (error)
            *error = QStringLiteral("ward_bed");
        return false;
    }
    w.layout = LayoutLines {l.beds.lines, l.roomNumbers.lines, l.roomColours.lines};
    QSqlQuery records = prepared(db(), QStringLiteral("select place, key, content, photo_path, photo"
                                                      " from patient_record order by place, key"));
    if (!exec(records, error))
        return false;
    while (records.next()) {
        WardImage::Record r;
        r.place = records.value(0).toString() == QLatin1String("kept") ? RecordPlace::Kept : RecordPlace::Today;
        r.key = records.value(1).toString();
        r.bytes = records.value(2).toByteArray();
        r.photoPath = records.value(3).toString();
        // A null photo is left unset, so it is not read as an empty picture.
        if (!records.value(4).isNull())
            r.photo = records.value(4).toByteArray();
        w.records << r;
    }
    // The left join keeps a day with no files, which reads back as an empty list.
    QSqlQuery files = prepared(db(), QStringLiteral("select d.day, f.name, f.content from snapshot_day d"
                                                    " left join snapshot_file f on f.day = d.day"));
    if (!exec(files, error))
        return false;
    while (files.next()) {
        QList<WardImage::File> &day = w.snapshots[files.value(0).toString()];
        if (!files.value(1).isNull())
            day << WardImage::File {files.value(1).toByteArray(), files.value(2).toByteArray()};
    }
    QByteArray facility;
    switch (readFacility(&facility, error)) {
    case StoreRead::Read:
        w.facility = facility;
        break;
    case StoreRead::Missing:
        break;
    case StoreRead::Failed:
        return false;
    }
    if (!readHistory(&w.history, error))
        return false;
    *ward = w;
    return true;
}

SettingsStore *PgStore::wardSettings()
{
    // This is null until open() has loaded the settings. The store keeps ownership.
    return m_settings.get();
}

} // namespace velto
