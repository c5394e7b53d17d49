#pragma once
// Everything the ward keeps, behind one interface: the folder of code page
// 932 files (the default) or the ward database. The rules (what may change,
// what the user is asked and told) stay above it and are the same for both.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bedfacts.h"
#include "changenotice.h"
#include "core/appcontext.h"
#include "core/history.h"
#include "storedrecord.h"

namespace velto {

class SettingsStore;

enum class StoreRead { Read, Missing, Failed };

// Length of a snapshot's name (an era date).
constexpr int SnapshotNameLength = 11;

// Where a record is kept: today's ward, the discharged patients' records, or
// a day's snapshot (by its name, an era date).
enum class RecordPlace { Today, Kept, Snapshot };

struct RecordRef {
    RecordPlace place = RecordPlace::Today;
    QString key;
    QString snapshot; // only for RecordPlace::Snapshot

    static RecordRef today(const QString &key) { return {RecordPlace::Today, key, QString()}; }
    static RecordRef kept(const QString &key) { return {RecordPlace::Kept, key, QString()}; }
    static RecordRef inSnapshot(const QString &snapshot, const QString &key)
    {
        return {RecordPlace::Snapshot, key, snapshot};
    }
    bool operator==(const RecordRef &o) const { return place == o.place && key == o.key && snapshot == o.snapshot; }
};

// The names of the layout's three parts (the folder store's file names).
namespace layoutfile {
inline const QString Beds = QStringLiteral("ROOM.WBD");            // 240 bed entries
inline const QString RoomNumbers = QStringLiteral("ROOM_NO.WBD");  // 30 room numbers
inline const QString RoomColours = QStringLiteral("ROOM_COL.WBD"); // 30 stored colours
} // namespace layoutfile

// One part of a stored layout: the bed entries, the room numbers or the
// room colours, as many lines as are stored.
struct LayoutPart {
    StoreRead state = StoreRead::Missing;
    QStringList lines;
    int badLine = 0; // Failed: the first line that could not be read (from 1)
};

// A day's layout as stored. The folder store reads its three files; a part
// that is missing or fails leaves the ones after it unread.
struct StoredLayout {
    LayoutPart beds, roomNumbers, roomColours;
    // Each bed's facts, read beside the layout: Missing (every bed free,
    // no plan) for a ward that never kept any.
    StoreRead factsState = StoreRead::Missing;
    QList<BedFacts> facts; // one per bed when Read
    int factsBadLine = 0;  // Failed: the first line that could not be read (from 1)
};

// The ward's shape: 240 beds in 30 rooms of 8.
namespace wardshape {
inline constexpr int BedCount = 240;
inline constexpr int RoomCount = 30;
} // namespace wardshape

// One bed's change: the entry it held as this terminal saw it stored, and
// the entry it holds now. Unset before: the terminal saw nothing stored
// (a layout read in part), and the store takes the bed as it stands.
// A later fact of the bed is a field here, never a file format of its own.
struct BedChange {
    BedChange() = default;
    BedChange(int b, std::optional<QString> was, QString now)
        : bed(b)
        , before(std::move(was))
        , after(std::move(now))
    { }
    int bed = -1;
    std::optional<QString> before;
    QString after;
    // The bed's facts: unset, they stay as stored. factsBefore, when set, is
    // what this terminal saw stored; the change is refused (a conflict) when
    // the bed no longer holds it.
    std::optional<BedFacts> factsBefore;
    std::optional<BedFacts> facts;
};

// A room as stored: its number, and its colour in decimal (blue * 65536 +
// green * 256 + red) as the layout holds it.
struct RoomFacts {
    QString number;
    QString colour;
    bool operator==(const RoomFacts &o) const { return number == o.number && colour == o.colour; }
    bool operator!=(const RoomFacts &o) const { return !(*this == o); }
};

struct RoomChange {
    int room = -1;
    std::optional<RoomFacts> before; // as for BedChange::before
    RoomFacts after;
};

struct RecordWrite {
    RecordWrite(RecordRef r, StoredRecord what)
        : ref(std::move(r))
        , record(std::move(what))
    { }
    // A record saved from its window, naming its picture.
    RecordWrite(RecordRef r, StoredRecord what, const QString &picturePath)
        : ref(std::move(r))
        , record(std::move(what))
        , photoPath(picturePath)
    { }
    RecordRef ref; // Today or Kept
    StoredRecord record;
    // A record saved from its window: the picture it names and, when it
    // could be read here, its bytes (the database keeps them for every
    // terminal). Unset for a record moved whole: its picture goes with it.
    std::optional<QString> photoPath;
    std::optional<QByteArray> photo;
    // The record as this terminal read it before the user changed it. A
    // store shared by several terminals refuses the write (a conflict) when
    // another terminal has saved it since.
    std::optional<StoredRecord> expected;
};

// One change of the ward, made whole or not at all: records written, the
// layout replaced, records removed. At every instant each bed names a
// record that is there.
struct WardChange {
    QList<RecordWrite> writes;
    // Today's layout is saved with this change: these beds and rooms change.
    // A store refuses the change (a conflict) when one of them no longer
    // holds what this terminal saw; a store keeping the layout in files
    // writes them whole, also when no bed or room changes.
    bool savesLayout = false;
    QList<BedChange> beds;
    QList<RoomChange> rooms;
    QList<RecordRef> removals; // Today or Kept
    // Today's records (by key) that are removed only while they still hold
    // what this terminal read: a renamed patient's old record. A store
    // shared by several terminals refuses the change (a conflict) otherwise.
    QMap<QString, StoredRecord> removedAsRead;
    // The history's events of this change, stored with it or not at all;
    // an event whose id is already stored is not stored again.
    QList<HistoryEvent> events;
    // Safety badges worked out from records this change writes, by record
    // key: the bed that names the record once the change is made takes
    // them, whichever bed that is; a record no bed names takes none.
    QMap<QString, SafetyBadges> recordBadges;

    bool isEmpty() const
    {
        return writes.isEmpty() && !savesLayout && removals.isEmpty() && events.isEmpty() && recordBadges.isEmpty();
    }
    // Every bed and room as given, whatever is stored now (an import, a
    // board that read nothing whole).
    void setWholeLayout(const QStringList &bedEntries, const QStringList &roomNumbers, const QStringList &roomColours)
    {
        savesLayout = true;
        beds.clear();
        rooms.clear();
        for (int bed = 0; bed < wardshape::BedCount; ++bed)
            beds.append({bed, std::nullopt, bedEntries.value(bed)});
        for (int room = 0; room < wardshape::RoomCount; ++room)
            rooms.append({room, std::nullopt, {roomNumbers.value(room), roomColours.value(room)}});
    }
};

namespace storetext {
// A change refused because another terminal changed the same thing first.
inline const QString ChangedElsewhere = QStringLiteral("他の端末で変更されました。\r最新の状態を表示します。");
// The board's banner while the ward's server cannot be reached.
inline const QString ServerLost = QStringLiteral("サーバーに接続できません。再接続を待っています（閲覧のみ）");
// A change that never reached the server.
inline const QString NotSaved = QStringLiteral("サーバーに接続できません。\r保存されていません。");
// A change whose commit was sent but never answered: it may be stored.
inline const QString OutcomeUnknown
    = QStringLiteral("サーバーとの接続が切れたため、保存されたか確認できません。\r再接続後に最新の状態を表示します。");
// A record window opened while the server cannot be reached.
inline const QString RecordFromCache
    = QStringLiteral("サーバーに接続できないため、最後に読み込んだ内容を表示しています（閲覧のみ）");
inline const QString RecordUnavailable = QStringLiteral("サーバーに接続できないため、患者情報を表示できません。");
// A change stopped before anything was replaced because a file it must
// write (a record, the layout, the history) cannot be written; %1 is the
// writer's text naming the file.
inline const QString FileNotWritten = QStringLiteral(
    "%1\r変更は保存されていません。ディスクの空きとファイルの書き込み権限を管理者に確認してもらってください。");
} // namespace storetext

enum class ChangeResult {
    Done,
    Failed,   // nothing the program can name: the error report
    Conflict, // another terminal changed the same bed, room or patient first
    NotSaved, // certainly not stored: the server could not be reached
    Unknown,  // sent, but the server never answered: it may be stored
};

// The one way every window tells the user of a change that was not made:
// a lost race, a server that cannot be reached, an unanswered commit, or,
// a file that could not be written (error, the store's text, names it), or
// for anything else, the error report under procedure.
void tellChangeFailure(AppContext &ctx, ChangeResult result, const QString &procedure,
                       const QString &error = QString());

// What a day's snapshot copied. A file that could not be copied keeps its
// earlier copy; the others are copied all the same.
struct SnapshotCopy {
    QStringList copied;          // names as shown to the user
    QStringList failed;          // "name: reason"
    QStringList kept;            // the day's earlier copy kept in place of this one
    bool started = false;        // the day's snapshot could be made at all
    bool takenElsewhere = false; // another terminal took the day's end snapshot first
};

class WardStore {
public:
    virtual ~WardStore() = default;

    // Holds the ward for this run. False, with the message for the user,
    // when another run holds it or the lock cannot be made.
    virtual bool lock(QString *message) = 0;
    // Lets the next run have it.
    virtual void unlock() = 0;
    // Readies the ward for the run, once it is locked. False, with the
    // message for the user, when the run cannot go on; an empty message means
    // an unexpected failure, for the error report.
    virtual bool prepare(QString *message) = 0;
    // What the store is: callers ask, never guess it from a folder.
    // Several terminals change the ward at once: any of it may change elsewhere.
    virtual bool sharedByTerminals() const = 0;
    // The store keeps a record's picture itself; otherwise the record names
    // a file on this PC.
    virtual bool keepsPictures() const = 0;
    // Records are files in the data folder, which a Windows PC may have
    // named in code page 932.
    virtual bool keepsRecordFiles() const = 0;

    // Today's layout (an empty snapshot name) or a snapshot's.
    virtual StoredLayout readLayout(const QString &snapshot) = 0;

    // A record exactly as stored.
    virtual StoreRead readRecord(const RecordRef &ref, StoredRecord *record, QString *error) = 0;
    virtual bool hasRecord(const RecordRef &ref) = 0;
    // The keys of the kept records, ascending.
    virtual QStringList keptRecords() = 0;
    // The picture a record names (storedPath as the record holds it).
    virtual bool readPhoto(const RecordRef &ref, const QString &storedPath, QByteArray *bytes) = 0;
    // Where a chosen picture is copied so that every login account sharing
    // the data folder can see it; empty when the record keeps the path as
    // chosen (a folder of one account's own, or the database's own copy).
    virtual QString sharedPhotoFolder() const { return QString(); }

    virtual ChangeResult apply(const WardChange &change, QString *error) = 0;
    // False while the store's server cannot be reached: a read that failed
    // then says nothing about the ward's data.
    virtual bool reachable() { return true; }
    // What this terminal last read of the record (or wrote), kept for a
    // server that cannot be reached; false when there is nothing.
    virtual bool lastReadRecord(const RecordRef &ref, StoredRecord *record)
    {
        Q_UNUSED(ref);
        Q_UNUSED(record);
        return false;
    }
    // The history, oldest first; false with *error when it cannot be read.
    virtual bool readHistory(QList<HistoryEvent> *events, QString *error) = 0;
    // The lines the last readHistory could not read and left out.
    virtual int unreadableHistoryLines() const { return 0; }

    // Why nothing can be written to the ward just now (its folder is gone,
    // as a share unmounted during the day); empty while it can.
    virtual QString unavailableText() const { return QString(); }

    virtual bool hasFacility() = 0;
    virtual StoreRead readFacility(QByteArray *bytes, QString *error) = 0;
    // expected: the bytes this terminal read (empty when there were none).
    // A store shared by several terminals refuses the write (a conflict)
    // when another terminal has written the facility since.
    virtual ChangeResult writeFacility(const QByteArray &bytes, const std::optional<QByteArray> &expected,
                                       QString *error)
        = 0;

    // The snapshots by name, ascending.
    virtual QStringList snapshots() = 0;
    // The snapshots whose backup began and did not complete (cut short, or a
    // file not copied), until a backup of that day completes them.
    virtual QStringList incompleteSnapshots() { return {}; }
    // Copies today's records and layout into the snapshot of day; a part
    // named keepIfPresent keeps the day's earlier copy when there is one.
    virtual SnapshotCopy takeSnapshot(const QString &day, const QString &keepIfPresent) = 0;
    // The snapshot of a day that ended while the board stayed open. A store
    // shared by several terminals takes it once: the first terminal's copy
    // stands and the others get takenElsewhere, nothing copied.
    virtual SnapshotCopy takeDayEndSnapshot(const QString &day, const QString &keepIfPresent)
    {
        return takeSnapshot(day, keepIfPresent);
    }
    // Removes the snapshot of exactly that name; *error names what stayed.
    // The events are stored with the deletion, or neither happens.
    virtual bool removeSnapshot(const QString &name, const QList<HistoryEvent> &events, QString *error) = 0;

    // What a store shared by several terminals tells the board.
    enum class Event {
        Changed,  // another terminal changed the ward: what the notice names
        Lost,     // the server or folder cannot be reached: nothing can be changed
        Regained, // connected again: read everything again (the notice says everything)
    };
    using ChangeListener = std::function<void(Event, const ChangeNotice &)>;
    virtual void setChangeListener(ChangeListener listener) = 0;

    // Where the ward's staff accounts ("Pass") and options ("Option") are
    // kept; null when they are the user's own settings file.
    virtual SettingsStore *wardSettings() = 0;
};

// The settings store holding the ward's staff accounts and options.
inline SettingsStore &wardSettings(const AppServices &services)
{
    SettingsStore *ward = services.store ? services.store->wardSettings() : nullptr;
    return ward ? *ward : *services.settings;
}

} // namespace velto
