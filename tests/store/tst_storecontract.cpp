// What every store must do, one table of cases run against each store: the
// moves of a ward day through the program's own rules, their refusals, and
// a change that fails part-way leaving everything as it was.
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "backup/snapshotdelete.h"
#include "board/bedops.h"
#include "board/boardmodel.h"
#include "board/dischargereadmission.h"
#include "board/wardlayout.h"
#include "core/textfile.h"
#include "record/recordfields.h"
#include "record/recordfile.h"
#include "record/recordsave.h"
#include "scratchdatabase.h"
#include "store/folder/folderstore.h"
#include "store/pg/pgstore.h"
#include "support/files.h"
#include "support/patients.h"
#include "support/testcontext.h"

using namespace velto;

namespace {

using test::Sato;
using test::Suzuki;
// Era date one day before the ward's today set in Ward (令和08年12月10日). Snapshots are taken under
// this name, and it comes back as the detail of a snapshot deletion event in the history.
const QString SnapshotDay = QStringLiteral("令和08年12月09日");

// One store under test: how to make it on a test's context, and how to make
// its next change fail while the change is being written (a full disk, a
// lost connection).
struct StoreKind {
    // Returns nullptr when the store cannot be opened; contract() then stops the row with a
    // message instead of running a case on no store.
    std::function<std::unique_ptr<WardStore>(test::TestContext &)> make;
    // While on, every change fails part-way through being written.
    std::function<void(WardStore &, bool on)> failChanges;
};

// The database store on a database of its own, dropped with it.
struct ScratchHolder {
    // Held in a base class listed before PgStore. C++ builds bases in the order they are declared,
    // so the scratch database already exists when PgStore's initializer asks for its connection
    // string. It is also destroyed only after PgStore, so the database is dropped last.
    test::ScratchDatabase database;
};
// Private inheritance hides the scratch database from users of the store. Public PgStore lets the
// contract run it through a WardStore pointer.
class ScratchPgStore : private ScratchHolder, public PgStore {
public:
    // The lock file path comes from the test's own temporary folder, so no two rows share a lock.
    explicit ScratchPgStore(const QString &lockPath)
        : PgStore(database.connectionString(), lockPath, QStringLiteral("contract"))
    {
        QString error;
        // Short-circuit: open() is never tried on a scratch database that failed to come up, and
        // m_open stays false.
        m_open = database.ok() && open(&error);
        // The reason goes to the test log; the caller only sees isOpen() false and turns it into a
        // null store.
        if (!m_open)
            qWarning() << error;
    }
    // Checked by the "database" kind's make, which returns no store unless this is true.
    bool isOpen() const { return m_open; }
    // A failure inside the transaction, after the records are written: the
    // layout's update is refused as a lost connection or a full disk would.
    void failChanges(bool on)
    {
        // A second connection under its own name sets or removes the trigger, so the store's own
        // connection is not used to break itself.
        QSqlDatabase admin = database.connect(QStringLiteral("contract-admin"));
        QSqlQuery q(admin);
        if (on) {
            // "create or replace" lets the function be defined again on each enable. The results
            // of these exec calls are not checked.
            q.exec(QStringLiteral("create or replace function velto_fail() returns trigger language plpgsql"
                                  " as $$ begin raise exception 'refused'; end $$"));
            // "for each statement" with "before update" makes any update of ward_bed raise,
            // however many rows it names. The refusal therefore comes inside the store's own
            // transaction, after its record writes.
            q.exec(QStringLiteral("create trigger velto_fail before update on ward_bed"
                                  " for each statement execute function velto_fail()"));
        } else {
            // Only the trigger is dropped; the function stays. "if exists" lets this run when
            // failures were never turned on, as contract() does after every case.
            q.exec(QStringLiteral("drop trigger if exists velto_fail on ward_bed"));
        }
    }

private:
    // Stays false unless both the scratch database and open() succeeded.
    bool m_open = false;
};

// A function-local static, built on first use and shared by contract_data() and contract(). QMap
// orders the keys, so "database" rows come before "folder" rows.
QMap<QString, StoreKind> &storeKinds()
{
    static QMap<QString, StoreKind> kinds {
        {QStringLiteral("folder"),
         {[](test::TestContext &t) {
              // The folders under the test's appDir must exist before a FolderStore is made on
              // them.
              t.makeFolders();
              return std::make_unique<FolderStore>(t.ctx.appDir);
          },
          // The last file of a change cannot be staged.
          [](WardStore &, bool on) {
              // The step hook is global to textfile, and a step whose call returns false fails.
              // Turning failures on makes only the staging of ROOM_COL.WBD fail. Turning them off
              // installs an empty function, so later tests see no failing step.
              if (on)
                  textfile::setStepHook(
                      [](const QString &step) { return step != QStringLiteral("stage ROOM_COL.WBD"); });
              else
                  textfile::setStepHook({});
          }}},
        {QStringLiteral("database"),
         {[](test::TestContext &t) -> std::unique_ptr<WardStore> {
              // The lock lives in the test context's temporary folder, which goes away with the
              // Ward.
              auto store = std::make_unique<ScratchPgStore>(t.dir.filePath(QStringLiteral("velto.lock")));
              // A store that did not open is never handed to a case.
              if (!store->isOpen())
                  return nullptr;
              // Converted to std::unique_ptr<WardStore> by the explicit return type of the lambda.
              return store;
          },
          [](WardStore &store, bool on) { static_cast<ScratchPgStore &>(store).failChanges(on); }}},
    };
    // Returned by reference, so every caller reads the same map.
    return kinds;
}

// A ward with the test's store, a full-authority nurse and yes to every question.
struct Ward {
    // Declared before store, so store is destroyed first. The lock file and folders in t's
    // directory therefore outlive the store that uses them.
    test::TestContext t;
    // Owns the store; ctx.store only points at it.
    std::unique_ptr<WardStore> store;
    // The board in memory that the admission callbacks and the board operations change. What the
    // store holds is read back separately by beds().
    BoardModel board;

    explicit Ward(const StoreKind &kind)
    {
        // The store is made on t, so its files, or its lock, sit in this test's temporary folder.
        store = kind.make(t);
        t.ctx.store = store.get();
        // Login nurse1 with full authority and staff name 山田. The admission case reads 山田 back
        // from field 301, and the history case expects nurse1 and 山田 on every event.
        t.ctx.currentAccount
            = {QStringLiteral("nurse1"), Authority::Full, QStringLiteral("山田"), QStringLiteral("pw")};
        // Today for every case; SnapshotDay is the day before.
        t.ctx.todayEraDate = QStringLiteral("令和08年12月10日");
    }
    AppContext &ctx() { return t.ctx; }

    // Builds a record for a new patient from the name and birth fields, with field 005 set as
    // given. The renamed case shows that changing only the birth year gives a key other than
    // Sato's.
    static PatientRecord patient(const QString &family, const QString &given, const QString &era, const QString &year,
                                 const QString &month, const QString &day)
    {
        using namespace recordkey;
        // Starts from newPatientRecord(), so every other field keeps its new-record value.
        PatientRecord r = newPatientRecord();
        r.setValue(FamilyName, family);
        r.setValue(GivenName, given);
        r.setValue(QStringLiteral("005"), QStringLiteral("男"));
        r.setValue(Era, era);
        r.setValue(Year, year);
        r.setValue(Month, month);
        r.setValue(Day, day);
        return r;
    }
    // Saves a new patient into bed as the record window does.
    bool admit(int bed, const PatientRecord &record)
    {
        // Empty: a new patient has no earlier key to replace.
        QString oldKey;
        // Three callbacks follow the record. The first runs after the save and updates the board;
        // the second refuses a key already held by another bed; the third adds this bed's entry to
        // the same change, so record and layout are written together.
        const SaveResult r = savePatientRecord(
            ctx(), record, true, &oldKey,
            [&](const SaveResult &s) {
                // As the board does: the layout naming the key is stored
                // now, the bed showing the record's badges.
                board.setBedEntry(bed, s.key);
                // Reads the bed's current facts and changes only the badges, so other facts of the
                // bed are kept.
                BedFacts facts = board.bedFacts(bed);
                facts.badges = s.badges;
                board.setBedFacts(bed, facts);
                // Marks the board in memory as matching what was just stored.
                board.markStored();
            },
            [&](const QString &key) { return entryInUse(board, key, bed); },
            [&](const QString &key, WardChange *change) { return layoutWithBedEntry(ctx(), board, bed, key, change); });
        // Only a save reported as Saved counts: a refusal and a failed write both give false.
        return r.outcome == SaveResult::Saved;
    }
    // Both helpers give a fixed name and birth, so the same patient always comes out under the
    // Sato or Suzuki key.
    bool admitSato(int bed) { return admit(bed, patient("佐藤", "一郎", "昭和", "10年", "5月", "3日")); }
    bool admitSuzuki(int bed) { return admit(bed, patient("鈴木", "花子", "平成", "1年", "2月", "3日")); }

    // What the store holds, as a fresh run would read it.
    QStringList beds()
    {
        // A new BoardModel, so nothing from w.board leaks in; only what the store holds is read.
        // QString() asks for today's layout, not a snapshot's.
        BoardModel back;
        loadWardLayout(ctx(), back, QString());
        QStringList occupied;
        // Each occupied bed becomes "index:key" with a zero-based index; admitSato(3) gives "3:" +
        // Sato.
        for (int b = 0; b < BoardModel::BedCount; ++b)
            if (!back.bedEntry(b).isEmpty())
                occupied << QStringLiteral("%1:%2").arg(b).arg(back.bedEntry(b));
        // Free beds are left out, so an empty ward gives an empty list.
        return occupied;
    }
    // Checks only the keys it is given for a record of today.
    QStringList today(const QStringList &keys)
    {
        // The result keeps the order of the keys asked for.
        QStringList present;
        for (const QString &k : keys)
            if (store->hasRecord(RecordRef::today(k)))
                present << k;
        // Keys with no record of today are dropped.
        return present;
    }
    // Joins the layout, today's records and the kept records into one list for a single
    // comparison.
    QStringList state()
    {
        // The two "|" markers keep the three lists apart even when one is empty. After a discharge
        // that keeps the record the state is {"|", "|", Sato}: no bed, no record of today, one
        // kept record.
        return beds() + QStringList {"|"} + today({Sato, Suzuki}) + QStringList {"|"} + store->keptRecords();
    }
    // Sets the answers the test prompter gives, one per character.
    void answer(const QString &yn)
    {
        // Cleared first, so answers left over from an earlier step are never used.
        t.prompter.answers.clear();
        // Each character of yn gives one answer.
        for (const QChar c : yn)
            t.prompter.answers << (c == 'Y');
    }
};

using Case = std::function<void(Ward &, const StoreKind &)>;

// A function-local static like storeKinds(); every case here is run once on each store by
// contract_data().
QMap<QString, Case> &cases()
{
    static QMap<QString, Case> table {
        {QStringLiteral("an empty ward"),
         [](Ward &w, const StoreKind &) {
             // Today's board loads whole: free beds, unnumbered light grey rooms, editable.
             BoardModel board;
             // Loading must succeed on a store that holds nothing yet.
             QVERIFY(loadWardLayout(w.ctx(), board, QString()));
             // An empty fault text means the empty ward loaded whole.
             QCOMPARE(board.status().layoutFault, QString());
             // The first room has the board's initial colour.
             QCOMPARE(board.roomColour(0), BoardModel::InitialRoomColour);
             // The last room shown here has no number.
             QCOMPARE(board.roomNumber(29), QString());
             // No bed holds a patient.
             QCOMPARE(w.beds(), QStringList());
             // Neither kept records nor snapshots exist yet.
             QCOMPARE(w.store->keptRecords(), QStringList());
             QCOMPARE(w.store->snapshots(), QStringList());
             // A new ward has no facility data.
             QVERIFY(!w.store->hasFacility());
         }},
        {QStringLiteral("admission names the record it saved"),
         [](Ward &w, const StoreKind &) {
             // Bed indexes are zero-based, so this is the fourth bed.
             QVERIFY(w.admitSato(3));
             QCOMPARE(w.state(), (QStringList {"3:" + Sato, "|", Sato, "|"}));
             PatientRecord r;
             QCOMPARE(readPatientRecord(w.ctx(), RecordRef::today(Sato), &r), RecordReadResult::Read);
             // Field 301 holds the staff name of the account that saved.
             QCOMPARE(r.value(QStringLiteral("301")), QStringLiteral("山田"));
         }},
        {QStringLiteral("a second bed for the same patient is refused"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // The in-use check finds Sato's key in bed 3, so the save is refused with
             // KeyOfOtherBed. Nothing changes in the store.
             QVERIFY(!w.admitSato(4));
             QCOMPARE(w.t.prompter.texts().constLast(), recordtext::KeyOfOtherBed);
             // Same state as after the first admission: the refused save left nothing behind.
             QCOMPARE(w.state(), (QStringList {"3:" + Sato, "|", Sato, "|"}));
         }},
        {QStringLiteral("a renamed patient leaves no old record"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // Handed to the save as the old key, so the record under Sato's key is replaced
             // rather than kept beside the new one.
             QString oldKey = Sato;
             PatientRecord renamed = Ward::patient("佐藤", "一郎", "昭和", "11年", "5月", "3日");
             // No after-save or in-use callbacks are given. The layout callback alone puts the new
             // key, r.key, into bed 3.
             const SaveResult r
                 = savePatientRecord(w.ctx(), renamed, true, &oldKey, {}, {}, [&](const QString &key, WardChange *c) {
                       return layoutWithBedEntry(w.ctx(), w.board, 3, key, c);
                   });
             // Outcomes are compared as int so a failure prints a number.
             QCOMPARE(int(r.outcome), int(SaveResult::Saved));
             // Bed 3 now shows the new key.
             QCOMPARE(w.beds(), QStringList {"3:" + r.key});
             // The record under the old key is gone and one exists under the new key.
             QVERIFY(!w.store->hasRecord(RecordRef::today(Sato)));
             QVERIFY(w.store->hasRecord(RecordRef::today(r.key)));
         }},
        {QStringLiteral("discharge keeping the record"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // "YN" keeps the record on discharge, "YY" erases it, as the two discharge cases show
             // by their kept lists.
             w.answer("YN");
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             // The bed is free, no record of today remains, and Sato's record is kept.
             QCOMPARE(w.state(), (QStringList {"|", "|", Sato}));
         }},
        {QStringLiteral("discharge erasing the record"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // The second yes erases instead of keeping, so nothing is left anywhere.
             w.answer("YY");
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             // Both markers only: no bed, no record of today, no kept record.
             QCOMPARE(w.state(), (QStringList {"|", "|"}));
         }},
        {QStringLiteral("a kept record is replaced only with consent"),
         [](Ward &w, const StoreKind &) {
             // Admitted and discharged with the record kept, then admitted again to bed 5.
             QVERIFY(w.admitSato(3));
             w.answer("YN");
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             StoredRecord kept;
             QString error;
             // The kept bytes are read first, to be compared after the refused replacement.
             QCOMPARE(int(w.store->readRecord(RecordRef::kept(Sato), &kept, &error)), int(StoreRead::Read));
             // Sato is admitted again while the first record is still kept.
             QVERIFY(w.admitSato(5));
             w.answer("YNN"); // discharge, keep, do not replace
             // dischargePatient returns false when the replacement is declined. Bed 5, today's
             // record and the kept record all stay as they were.
             QVERIFY(!dischargePatient(w.ctx(), w.board, 5));
             QCOMPARE(w.state(), (QStringList {"5:" + Sato, "|", Sato, "|", Sato}));
             StoredRecord after;
             QCOMPARE(int(w.store->readRecord(RecordRef::kept(Sato), &after, &error)), int(StoreRead::Read));
             // The kept record is byte for byte the one kept at the first discharge.
             QCOMPARE(after.storedForm(), kept.storedForm());
         }},
        {QStringLiteral("a record moves byte for byte, a line that does not read included"),
         [](Ward &w, const StoreKind &) {
             // A normal admission gives a clean record to damage.
             QVERIFY(w.admitSato(3));
             StoredRecord read;
             QString error;
             // The record as stored, before the extra line is added.
             QCOMPARE(int(w.store->readRecord(RecordRef::today(Sato), &read, &error)), int(StoreRead::Read));
             const int damagedLine = int(read.read().lines.size()) + 1;
             // Field 021 is added holding one byte that does not decode.
             const QByteArray damaged = read.storedForm() + "021:\x82\r\n"; // a lead byte alone
             WardChange change;
             // Written straight through apply(), not savePatientRecord, so the damaged bytes reach
             // the store unchanged.
             change.writes.append({RecordRef::today(Sato), StoredRecord::fromStoredForm(damaged)});
             // The store must take bytes it cannot read.
             QVERIFY2(w.store->apply(change, &error) == ChangeResult::Done, qPrintable(error));
             w.answer("YN");
             // Discharge with the record kept.
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             StoredRecord kept;
             QCOMPARE(int(w.store->readRecord(RecordRef::kept(Sato), &kept, &error)), int(StoreRead::Read));
             // Discharge keeps the stored bytes exactly, damage included.
             QCOMPARE(kept.storedForm(), damaged);
             // Only the appended line is reported unreadable.
             QCOMPARE(kept.read().unreadable, QList<int> {damagedLine});
             w.answer("Y");
             // One yes readmits the kept record to bed 7.
             QVERIFY(readmitKeptRecord(w.ctx(), w.board, 7, Sato).readmitted);
             StoredRecord back;
             QCOMPARE(int(w.store->readRecord(RecordRef::today(Sato), &back, &error)), int(StoreRead::Read));
             // Readmission brings back the same bytes, damage included.
             QCOMPARE(back.storedForm(), damaged);
         }},
        {QStringLiteral("readmission into a free bed"),
         [](Ward &w, const StoreKind &) {
             // Admit and discharge with the record kept.
             QVERIFY(w.admitSato(3));
             w.answer("YN");
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             StoredRecord kept;
             QString error;
             // The result is not checked here; the kept bytes are compared with the readmitted
             // record below.
             w.store->readRecord(RecordRef::kept(Sato), &kept, &error);
             w.answer("Y");
             // A single yes answers the readmission.
             QVERIFY(readmitKeptRecord(w.ctx(), w.board, 7, Sato).readmitted);
             // The kept record is gone, and Sato is in bed 7 with a record of today.
             QCOMPARE(w.state(), (QStringList {"7:" + Sato, "|", Sato, "|"}));
             StoredRecord back;
             QCOMPARE(int(w.store->readRecord(RecordRef::today(Sato), &back, &error)), int(StoreRead::Read));
             // The readmitted record of today has the kept bytes.
             QCOMPARE(back.storedForm(), kept.storedForm());
         }},
        {QStringLiteral("readmission over a record in use is refused"),
         [](Ward &w, const StoreKind &) {
             // Admit and discharge with the record kept.
             QVERIFY(w.admitSato(3));
             w.answer("YN");
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             // Sato is admitted again, so his record of today is in use while the kept one also
             // exists.
             QVERIFY(w.admitSato(4));
             // The number of questions so far, so mid() below looks only at what readmission
             // showed.
             const int asked = int(w.t.prompter.asked.size());
             // Readmission to bed 7 is refused.
             QVERIFY(!readmitKeptRecord(w.ctx(), w.board, 7, Sato).readmitted);
             // The only text shown is recordInUseText(), with no question before it.
             QCOMPARE(w.t.prompter.texts().mid(asked), QStringList {recordInUseText()}); // nothing asked first
             // Bed 4, today's record and the kept record are unchanged.
             QCOMPARE(w.state(), (QStringList {"4:" + Sato, "|", Sato, "|", Sato}));
         }},
        {QStringLiteral("erasure"),
         [](Ward &w, const StoreKind &) {
             // Two patients, so the check below shows the erasure touches only its own.
             QVERIFY(w.admitSato(3));
             QVERIFY(w.admitSuzuki(4));
             // One yes confirms the erasure.
             w.answer("Y");
             QVERIFY(erasePatient(w.ctx(), w.board, 3));
             // Only Suzuki's bed and record remain; Sato's bed and record are gone with nothing
             // kept.
             QCOMPARE(w.state(), (QStringList {"4:" + Suzuki, "|", Suzuki, "|"}));
         }},
        {QStringLiteral("a move that fails part-way changes nothing"),
         [](Ward &w, const StoreKind &kind) {
             // Sets up a state with one patient in a bed and one record kept, and checks it.
             QVERIFY(w.admitSato(3));
             QVERIFY(w.admitSuzuki(4));
             // Suzuki is discharged with the record kept.
             w.answer("YN");
             QVERIFY(dischargePatient(w.ctx(), w.board, 4));
             // Every move below must leave exactly this.
             const QStringList before = w.state();
             QCOMPARE(before, (QStringList {"3:" + Sato, "|", Sato, "|", Suzuki}));

             w.answer("YN");
             // While failures are on, each store fails its change part-way: the folder store at
             // the ROOM_COL.WBD stage, the database store at the ward_bed update.
             kind.failChanges(*w.store, true);
             // Discharge of bed 3 fails.
             QVERIFY(!dischargePatient(w.ctx(), w.board, 3));
             // Failures are turned off before the state is read, so the read itself cannot fail.
             kind.failChanges(*w.store, false);
             QCOMPARE(w.state(), before);
             // The board in memory also still shows Sato in bed 3.
             QCOMPARE(w.board.bedEntry(3), Sato);

             // Readmission of Suzuki's kept record to bed 7 fails.
             w.answer("Y");
             kind.failChanges(*w.store, true);
             // Readmission reports it did not readmit.
             QVERIFY(!readmitKeptRecord(w.ctx(), w.board, 7, Suzuki).readmitted);
             kind.failChanges(*w.store, false);
             QCOMPARE(w.state(), before);
             // Bed 7 in memory stays free.
             QCOMPARE(w.board.bedEntry(7), QString());

             // Erasure of bed 3 fails.
             w.answer("Y");
             kind.failChanges(*w.store, true);
             // Erasure reports failure.
             QVERIFY(!erasePatient(w.ctx(), w.board, 3));
             kind.failChanges(*w.store, false);
             // The store still holds the state from before.
             QCOMPARE(w.state(), before);
         }},
        {QStringLiteral("an admission that fails part-way changes nothing"),
         [](Ward &w, const StoreKind &kind) {
             // Failures are on from the start, so the record write and the bed's layout fail as
             // one change.
             kind.failChanges(*w.store, true);
             QVERIFY(!w.admitSato(3));
             kind.failChanges(*w.store, false);
             // No bed and no record of today are left behind, only the empty markers.
             QCOMPARE(w.state(), (QStringList {"|", "|"}));
         }},
        {QStringLiteral("layout, records and facility come back byte for byte"),
         [](Ward &w, const StoreKind &) {
             // Written by another program: no final line end, unknown keys, another order.
             QByteArray foreign;
             // textfile::encode turns the text into stored bytes. Key 999 is unknown, keys are out
             // of order, and the text ends without a line end.
             QVERIFY(textfile::encode(QStringLiteral("004:花子\r\n999:謎\r\n003:鈴木～"), &foreign, nullptr));
             WardChange change;
             // Written as Suzuki's record of today, straight through apply().
             change.writes.append({RecordRef::today(Suzuki), StoredRecord::fromStoredForm(foreign)});
             QStringList beds, numbers, colours;
             // Only bed 9 holds a patient.
             for (int b = 0; b < BoardModel::BedCount; ++b)
                 beds << (b == 9 ? Suzuki : QString());
             // Room r gets number "101+r号室" and colour r*1000 as decimal text; room 2 is "103号室"
             // and "2000".
             for (int r = 0; r < BoardModel::RoomCount; ++r) {
                 numbers << QStringLiteral("%1号室").arg(101 + r);
                 // Colours are stored as decimal text.
                 colours << QString::number(r * 1000);
             }
             // setWholeLayout puts all three lists into the change at once.
             change.setWholeLayout(beds, numbers, colours);
             QString error;
             // The whole change must apply.
             QVERIFY2(w.store->apply(change, &error) == ChangeResult::Done, qPrintable(error));
             StoredRecord back;
             QCOMPARE(int(w.store->readRecord(RecordRef::today(Suzuki), &back, &error)), int(StoreRead::Read));
             // The record comes back as the same bytes, not rewritten.
             QCOMPARE(back.storedForm(), foreign);
             // QString() reads today's layout.
             const StoredLayout stored = w.store->readLayout(QString());
             // Each of the three lists comes back exactly as written.
             QCOMPARE(stored.beds.lines, beds);
             QCOMPARE(stored.roomNumbers.lines, numbers);
             QCOMPARE(stored.roomColours.lines, colours);

             QByteArray facility;
             // The facility text also ends without a line end.
             QVERIFY(textfile::encode(QStringLiteral("001:病院\r\n002:内科"), &facility, nullptr));
             // Written with std::nullopt as the second argument, as shown.
             QCOMPARE(int(w.store->writeFacility(facility, std::nullopt, &error)), int(ChangeResult::Done));
             // After the write the store has facility data.
             QVERIFY(w.store->hasFacility());
             QByteArray facilityBack;
             QCOMPARE(int(w.store->readFacility(&facilityBack, &error)), int(StoreRead::Read));
             // The facility comes back as the same bytes.
             QCOMPARE(facilityBack, facility);
         }},
        {QStringLiteral("a picture goes with its record"),
         [](Ward &w, const StoreKind &) {
             // The picture file sits in the test's folder; the record names it in PhotoPath.
             const QString picture = w.t.dir.filePath(QStringLiteral("face.jpg"));
             QFile f(picture);
             QVERIFY(f.open(QIODevice::WriteOnly));
             // Known picture bytes, so what comes back can be compared.
             const QByteArray face = test::pictureBytes();
             f.write(face);
             f.close();
             PatientRecord sato = Ward::patient("佐藤", "一郎", "昭和", "10年", "5月", "3日");
             sato.setValue(recordkey::PhotoPath, picture);
             // Admit through the normal save path, photo path included.
             QVERIFY(w.admit(3, sato));
             QByteArray bytes;
             // readPhoto finds the picture by the record and the path the record names.
             QVERIFY(w.store->readPhoto(RecordRef::today(Sato), picture, &bytes));
             QCOMPARE(bytes, face);
             w.answer("YN");
             // Discharge with the record kept.
             QVERIFY(dischargePatient(w.ctx(), w.board, 3));
             bytes.clear();
             // The kept record still has the picture.
             QVERIFY(w.store->readPhoto(RecordRef::kept(Sato), picture, &bytes));
             QCOMPARE(bytes, face);
             w.answer("Y");
             // Readmission to bed 5 brings the picture back with the record of today.
             QVERIFY(readmitKeptRecord(w.ctx(), w.board, 5, Sato).readmitted);
             bytes.clear();
             QVERIFY(w.store->readPhoto(RecordRef::today(Sato), picture, &bytes));
             // Same bytes after discharge and readmission.
             QCOMPARE(bytes, face);
         }},
        {QStringLiteral("a snapshot keeps the day as it was"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // QString() as the second argument; started means the snapshot was begun, and an
             // empty failed list means nothing was left out.
             const SnapshotCopy copy = w.store->takeSnapshot(SnapshotDay, QString());
             QVERIFY(copy.started);
             QCOMPARE(copy.failed, QStringList());
             w.answer("Y");
             // Today's patient is erased after the snapshot, so only the snapshot still holds
             // Sato.
             QVERIFY(erasePatient(w.ctx(), w.board, 3));
             // The snapshot is listed by its day name.
             QCOMPARE(w.store->snapshots(), QStringList {SnapshotDay});
             BoardModel past;
             // Loading the layout by the snapshot's day gives the past board.
             QVERIFY(loadWardLayout(w.ctx(), past, SnapshotDay));
             QCOMPARE(past.bedEntry(3), Sato);
             PatientRecord r;
             // RecordRef::inSnapshot names the record inside the snapshot.
             QCOMPARE(readPatientRecord(w.ctx(), RecordRef::inSnapshot(SnapshotDay, Sato), &r), RecordReadResult::Read);
             // Field 003 holds the family name, as the record was at the snapshot.
             QCOMPARE(r.value(QStringLiteral("003")), QStringLiteral("佐藤"));
             QString error;
             // Removed through the store directly. Its empty second argument is as shown.
             QVERIFY2(w.store->removeSnapshot(SnapshotDay, {}, &error), qPrintable(error));
             QCOMPARE(w.store->snapshots(), QStringList());
             // A second removal of the same day fails, since the snapshot no longer exists.
             QVERIFY(!w.store->removeSnapshot(SnapshotDay, {}, &error));
         }},
        {QStringLiteral("every change of a ward day is in the history, where and by whom"),
         [](Ward &w, const StoreKind &) {
             // Each step below adds the events listed in expected, in the same order.
             QVERIFY(w.admitSato(3));
             // The record window saves again: the reading and two address lines.
             QString oldKey = Sato;
             // loaded is filled from the read and handed to the save, so the save can tell which
             // parts changed.
             StoredRecord loaded;
             PatientRecord changed;
             QCOMPARE(readPatientRecord(w.ctx(), RecordRef::today(Sato), &changed, nullptr, &loaded),
                      RecordReadResult::Read);
             // Fields 016 and 017 both come out as the one address entry in the event's detail,
             // and 001 as the reading entry.
             changed.setValue(QStringLiteral("016"), QStringLiteral("東京都"));
             changed.setValue(QStringLiteral("017"), QStringLiteral("千代田区"));
             changed.setValue(QStringLiteral("001"), QStringLiteral("さとう"));
             QCOMPARE(
                 savePatientRecord(
                     w.ctx(), changed, true, &oldKey, {}, {},
                     [&](const QString &key, WardChange *c) { return layoutWithBedEntry(w.ctx(), w.board, 3, key, c); },
                     &loaded)
                     .outcome,
                 SaveResult::Saved);
             // And once with nothing changed: no event.
             QCOMPARE(savePatientRecord(w.ctx(), changed, true, &oldKey, {}, {}, {}, &loaded).outcome,
                      SaveResult::Saved);
             // Bed 3 to free bed 12 is a bed move. In the expected labels, index 3 shows as number
             // 4 of the first room and index 12 as number 5 of the second.
             QVERIFY(moveBed(w.ctx(), w.board, 3, 12));
             // Suzuki takes bed 5, so the next move is between two occupied beds.
             QVERIFY(w.admitSuzuki(5));
             // A move onto an occupied bed is a swap, logged as one event for each of the two
             // patients.
             QVERIFY(moveBed(w.ctx(), w.board, 12, 5));
             // The room set here is the one the erasure at bed 12 later shows as 201. The event
             // has no bed or patient, and its detail runs from （なし） to 201.
             QVERIFY(setRoomNumber(w.ctx(), w.board, 12, BoardOrigin::MenuBar,
                                   [](const QString &) { return std::optional<QString>(QStringLiteral("201")); }));
             // 0x0000FF is logged as #FF0000, so the low byte of the stored colour is shown first,
             // as red, changing from the initial #E0E0E0.
             QVERIFY(setRoomColour(w.ctx(), w.board, 0, BoardOrigin::MenuBar,
                                   [](int) { return std::optional<int>(0x0000FF); }));
             w.answer("YN");
             // Sato, now in bed 5, is discharged with the record kept.
             QVERIFY(dischargePatient(w.ctx(), w.board, 5)); // 佐藤, kept
             // The readmission asks nothing here: the answers left are not used, and it is logged
             // at bed index 20 as number 5 of the third room.
             QCOMPARE(readmitKeptRecord(w.ctx(), w.board, 20, Sato).readmitted, true);
             w.answer("Y");
             // Suzuki, now in bed 12, is erased; the event names room 201.
             QVERIFY(erasePatient(w.ctx(), w.board, 12)); // 鈴木
             // Taking a snapshot adds no event: the only snapshot event expected is the deletion.
             QVERIFY(w.store->takeSnapshot(SnapshotDay, QString()).started);
             QString error;
             // The free removeSnapshot, not the store's own, is the one whose deletion shows in
             // the history with the day as its detail.
             QVERIFY2(removeSnapshot(w.ctx(), SnapshotDay, &error), qPrintable(error));
             QCOMPARE(w.store->snapshots(), QStringList());

             QList<HistoryEvent> events;
             // The whole history, read back from the store.
             QVERIFY2(w.store->readHistory(&events, &error), qPrintable(error));
             QStringList seen;
             QSet<QString> ids;
             for (const HistoryEvent &e : events) {
                 // Every event must carry this same fixed time.
                 QCOMPARE(e.time, QStringLiteral("2026/12/10 09:30:00"));
                 // Each event names the login and staff name of the current account.
                 QCOMPARE(e.loginId + e.staffName, QStringLiteral("nurse1山田"));
                 // Each id must parse as a UUID.
                 QVERIFY(!QUuid::fromString(e.id).isNull());
                 ids << e.id;
                 seen << QStringList {e.kind, e.room, e.bed, e.patientKey, e.detail}.join(QLatin1Char('|'));
             }
             // The set is as large as the list only if no id repeats.
             QCOMPARE(ids.size(), events.size());
             // Fields are kind, room, bed, patient key and detail, joined by "|".
             const QStringList expected {
                 "入院|（1室目）|4|" + Sato + "|",
                 "記録保存|（1室目）|4|" + Sato + "|個人情報：ふりがな、個人情報：住所",
                 "ベッド移動|（1室目）|4|" + Sato + "|（1室目） 4番 → （2室目） 5番",
                 "入院|（1室目）|6|" + Suzuki + "|",
                 "ベッド交換|（2室目）|5|" + Sato + "|（2室目） 5番 → （1室目） 6番",
                 "ベッド交換|（1室目）|6|" + Suzuki + "|（1室目） 6番 → （2室目） 5番",
                 "部屋番号|201|||（なし） → 201",
                 "部屋の色|（1室目）|||#E0E0E0 → #FF0000",
                 "退院（保存）|（1室目）|6|" + Sato + "|",
                 "再入院|（3室目）|5|" + Sato + "|",
                 "消去|201|5|" + Suzuki + "|",
                 "バックアップ削除||||" + SnapshotDay,
             };
             // The events come back in the order the moves were made.
             QCOMPARE(seen, expected);
         }},
        {QStringLiteral("the history goes with its change, once"),
         [](Ward &w, const StoreKind &kind) {
             // Every event gets the same time, account, kind, room, bed and patient; only the id
             // and detail differ.
             auto event = [](const QString &id, const QString &detail) {
                 HistoryEvent e {id,
                                 QStringLiteral("2026/12/10 09:00:00"),
                                 QStringLiteral("nurse1"),
                                 QStringLiteral("山田"),
                                 historykind::RecordSave,
                                 QStringLiteral("201"),
                                 QStringLiteral("3"),
                                 Sato,
                                 detail};
                 // Built with aggregate initialization.
                 return e;
             };
             // Reused by every call below.
             QString error;
             QList<HistoryEvent> read;
             // Reading works on a store that has no history.
             QVERIFY(w.store->readHistory(&read, &error));
             // A new store has no history.
             QVERIFY(read.isEmpty());
             WardChange first;
             // A tab in the detail, and a CR LF in it, must come back unchanged; read.at(0) and
             // read.at(1) below compare them whole.
             first.events << event("e1", QStringLiteral("住所\t電話")) << event("e2", QStringLiteral("二行\r\n目"));
             // The first change holds events only: no records or layout.
             QCOMPARE(int(w.store->apply(first, &error)), int(ChangeResult::Done));
             // A replay of e2 with a new event: e2 is not recorded twice.
             WardChange again;
             // The store records each id once; e2 here is a duplicate, e3 is new.
             again.events << event("e2", QStringLiteral("二行\r\n目")) << event("e3", QString());
             // The duplicate does not make the change fail.
             QCOMPARE(int(w.store->apply(again, &error)), int(ChangeResult::Done));
             // A change that fails part-way leaves no event behind.
             WardChange failing;
             // Read first, so the change names the bed and room as they are stored.
             const StoredLayout stored = w.store->readLayout(QString());
             // A bed and a room colour: each store's failing part.
             const RoomFacts room0 {stored.roomNumbers.lines.value(0), stored.roomColours.lines.value(0)};
             // Marks that this change saves the layout.
             failing.savesLayout = true;
             // Each bed entry gives the bed, the entry it holds now, and the entry it gets; bed 5
             // goes from what is stored to Suzuki.
             failing.beds.append({5, stored.beds.lines.value(5), Suzuki});
             // Room 0 keeps its number and gets colour 255.
             failing.rooms.append({0, room0, {room0.number, QStringLiteral("255")}});
             // e4 must not survive the failure.
             failing.events << event("e4", QStringLiteral("lost"));
             kind.failChanges(*w.store, true);
             // Any result other than Done counts as failed.
             QVERIFY(w.store->apply(failing, &error) != ChangeResult::Done);
             // Failures go off before the history is read.
             kind.failChanges(*w.store, false);
             QVERIFY2(w.store->readHistory(&read, &error), qPrintable(error));
             // Three events: e1, e2 once, and e3; e4 left nothing.
             QCOMPARE(read.size(), 3);
             QCOMPARE(read.at(0), event("e1", QStringLiteral("住所\t電話")));
             QCOMPARE(read.at(1), event("e2", QStringLiteral("二行\r\n目")));
             // Only the id of e3 is checked.
             QCOMPARE(read.at(2).id, QStringLiteral("e3"));
         }},
        {QStringLiteral("a change names its beds and rooms; the others stay as stored"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // The layout after the admission, to compare the untouched rooms with.
             const StoredLayout before = w.store->readLayout(QString());
             StoredRecord record;
             QString error;
             // Sato's stored record, reused below as Suzuki's only so that bed 9 has a record
             // behind it.
             QCOMPARE(int(w.store->readRecord(RecordRef::today(Sato), &record, &error)), int(StoreRead::Read));
             WardChange change;
             // The record is written under Suzuki's key in the same change as the layout.
             change.writes.append({RecordRef::today(Suzuki), record});
             change.savesLayout = true;
             // Bed 9 goes from free to Suzuki.
             change.beds.append({9, QString(), Suzuki});
             // Room 2 as stored, used as the room's state before the change.
             const RoomFacts room2 {before.roomNumbers.lines.value(2), before.roomColours.lines.value(2)};
             // Room 2 gets a new number and colour.
             change.rooms.append({2, room2, {QStringLiteral("203号室"), QStringLiteral("255")}});
             // The change must apply.
             QCOMPARE(int(w.store->apply(change, &error)), int(ChangeResult::Done));
             const StoredLayout after = w.store->readLayout(QString());
             // The change names one bed and one room, yet each of the three lists still has one
             // line per bed or room.
             QCOMPARE(after.beds.lines.size(), BoardModel::BedCount);
             QCOMPARE(after.roomNumbers.lines.size(), BoardModel::RoomCount);
             QCOMPARE(after.roomColours.lines.size(), BoardModel::RoomCount);
             // Bed 3 is unchanged beside the new bed 9.
             QCOMPARE(w.beds(), (QStringList {"3:" + Sato, "9:" + Suzuki}));
             QCOMPARE(after.roomNumbers.lines.at(2), QStringLiteral("203号室"));
             QCOMPARE(after.roomColours.lines.at(2), QStringLiteral("255"));
             // value() in the before lists gives an empty string where a line was missing, so
             // untouched rooms compare even if before was short.
             for (int room : {0, 1, 29}) {
                 QCOMPARE(after.roomNumbers.lines.at(room), before.roomNumbers.lines.value(room));
                 QCOMPARE(after.roomColours.lines.at(room), before.roomColours.lines.value(room));
             }
         }},
        {QStringLiteral("a bed's facts are kept beside its patient; a change names only the beds it changes"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // A ward that never kept facts: every bed free, no plan.
             StoredLayout stored = w.store->readLayout(QString());
             // A store without facts yet may report them as absent, but not as failed.
             QVERIFY(stored.factsState != StoreRead::Failed);
             QVERIFY(std::all_of(stored.facts.begin(), stored.facts.end(),
                                 [](const BedFacts &f) { return f.isDefault(); }));
             BedFacts reserved;
             reserved.status = BedStatus::Reserved;
             // The name holds a tab on purpose; it comes back with a space, as the note below
             // says.
             reserved.reservation = {QStringLiteral("鈴木\t花子"), QDate(2026, 12, 11), QStringLiteral("個室希望")};
             BedFacts planned;
             planned.plannedDischarge = QDate(2026, 12, 12);
             planned.todaysGoal = QStringLiteral("歩行練習");
             planned.badges = {badge::Infection | badge::MovingAid, QStringLiteral("MRSA"), QStringLiteral("車椅子")};
             WardChange change;
             change.savesLayout = true;
             // Both bed 9 entries are empty: only its facts change.
             change.beds.append({9, QString(), QString()});
             // factsBefore states what bed 9's facts are now.
             change.beds.last().factsBefore = BedFacts();
             // facts is what bed 9 gets.
             change.beds.last().facts = reserved;
             // Bed 3 keeps Sato and gets planned facts; no factsBefore is given for it.
             change.beds.append({3, Sato, Sato});
             change.beds.last().facts = planned;
             QString error;
             QVERIFY2(w.store->apply(change, &error) == ChangeResult::Done, qPrintable(error));
             stored = w.store->readLayout(QString());
             QCOMPARE(int(stored.factsState), int(StoreRead::Read));
             // One facts entry for every bed.
             QCOMPARE(stored.facts.size(), BoardModel::BedCount);
             reserved.reservation.name = QStringLiteral("鈴木 花子"); // a tab never splits a field
             // Compared after the tab in the name becomes a space.
             QVERIFY(stored.facts.at(9) == reserved);
             QVERIFY(stored.facts.at(3) == planned);
             // Bed 4 was not named, so its facts stay at their default.
             QVERIFY(stored.facts.at(4) == BedFacts());

             // A change of the patient alone leaves the facts as they are.
             WardChange move;
             move.savesLayout = true;
             // Only entries are named here, with facts left unset, so the facts stay with the bed:
             // planned stays on bed 3 while Sato moves to bed 4.
             move.beds.append({3, Sato, QString()});
             move.beds.append({4, QString(), Sato});
             // The move must apply.
             QVERIFY2(w.store->apply(move, &error) == ChangeResult::Done, qPrintable(error));
             stored = w.store->readLayout(QString());
             // Bed 3 keeps its planned facts although Sato left it.
             QVERIFY(stored.facts.at(3) == planned);
             // Bed 9's reservation is also untouched.
             QVERIFY(stored.facts.at(9) == reserved);
             // The layout shows Sato in bed 4 only.
             QCOMPARE(w.beds(), QStringList {"4:" + Sato});
         }},
        {QStringLiteral("a bed shows its record's badges wherever the patient goes"),
         [](Ward &w, const StoreKind &) {
             PatientRecord sato = Ward::patient("佐藤", "一郎", "昭和", "10年", "5月", "3日");
             // The infection text and the allergy mark give both badge flags, with "MRSA" as the
             // infection text and an empty second text.
             sato.setValue(recordkey::Infection, QStringLiteral("MRSA"));
             sato.setValue(recordkey::Allergy, QStringLiteral("あり"));
             // Admitted through the normal save path, so the badges come from the record.
             QVERIFY(w.admit(3, sato));
             // Reads the layout again on every call, so each check sees what the store now holds.
             const auto stored = [&](int bed) { return w.store->readLayout(QString()).facts.value(bed).badges; };
             const SafetyBadges both {badge::Infection | badge::Allergy, QStringLiteral("MRSA"), QString()};
             // The admitted bed shows both badges.
             QVERIFY(stored(3) == both);
             // The badges move with the patient, and the bed left behind shows none.
             QVERIFY(moveBed(w.ctx(), w.board, 3, 12));
             QVERIFY(stored(12) == both);
             QVERIFY(stored(3) == SafetyBadges());
             w.answer("YN"); // discharged, the record kept
             // Discharge clears the bed's badges.
             QVERIFY(dischargePatient(w.ctx(), w.board, 12));
             QVERIFY(stored(12) == SafetyBadges());
             w.answer("Y");
             // Readmission shows the kept record's badges again in the new bed.
             QVERIFY(readmitKeptRecord(w.ctx(), w.board, 20, Sato).readmitted);
             QVERIFY(stored(20) == both);
             // Saved again without the infection: the bed shows what the record says.
             sato.setValue(recordkey::Infection, QStringLiteral("なし"));
             // The record is saved under the same key it already has.
             QString oldKey = Sato;
             const SaveResult again
                 = savePatientRecord(w.ctx(), sato, true, &oldKey, {}, {}, [&](const QString &key, WardChange *c) {
                       return layoutWithBedEntry(w.ctx(), w.board, 20, key, c);
                   });
             // The save must succeed.
             QCOMPARE(int(again.outcome), int(SaveResult::Saved));
             // Only the Allergy flag is left.
             QCOMPARE(again.badges.flags, unsigned(badge::Allergy));
             // The bed shows the badges the save returned.
             QVERIFY(stored(20) == again.badges);
         }},
        {QStringLiteral("a snapshot's record cannot be written"),
         [](Ward &w, const StoreKind &) {
             QVERIFY(w.admitSato(3));
             // Snapshot taken with Sato in bed 3.
             QVERIFY(w.store->takeSnapshot(SnapshotDay, QString()).started);
             // writePatientRecord refuses a snapshot's record and shows PastDataReadOnlyText.
             QVERIFY(!writePatientRecord(w.ctx(), RecordRef::inSnapshot(SnapshotDay, Sato),
                                         Ward::patient("x", "y", "昭和", "1年", "1月", "1日")));
             // The last text shown is the read-only notice.
             QCOMPARE(w.t.prompter.texts().constLast(), PastDataReadOnlyText);
             WardChange change;
             change.removals << RecordRef::inSnapshot(SnapshotDay, Sato);
             QString error;
             // Removal through apply() is also refused, as Failed, not merely as not done.
             QVERIFY(w.store->apply(change, &error) == ChangeResult::Failed);
             // The snapshot's record is still there.
             QVERIFY(w.store->hasRecord(RecordRef::inSnapshot(SnapshotDay, Sato)));
         }},
    };
    return table;
}

} // namespace

// Runs the contract table on both stores, then folder store tests that reach into its files.
class TestStoreContract : public QObject {
    Q_OBJECT

private slots:
    // One row per store and case, named "store: case", e.g. "folder: erasure".
    void contract_data()
    {
        // Names a store kind and a case, as keys into the two maps.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        // Both maps are ordered, so rows go by store, then by case name.
        for (const QString &store : storeKinds().keys())
            for (const QString &name : cases().keys())
                QTest::newRow(qPrintable(store + ": " + name)) << store << name;
    }
    // Runs one case on a new Ward, so no two rows share a store or a folder.
    void contract()
    {
        // Fetches the store kind and case name of the row.
        QFETCH(QString, store);
        QFETCH(QString, name);
        // The name comes from the same map in contract_data(), so operator[] always finds an
        // entry.
        const StoreKind &kind = storeKinds()[store];
        // A new Ward on this store kind for this row.
        Ward w(kind);
        // Checked before the case, so a case never runs on a null store.
        QVERIFY2(w.store, "the store did not open (the database store needs VELTO_TEST_DATABASE: scripts/test.sh)");
        // Looks up the case by name and runs it.
        cases()[name](w, kind);
        // A failed check inside a case returns only from its lambda, so this always runs and
        // leaves no failure on for the next row.
        kind.failChanges(*w.store, false);
    }

    // What a crash cut short in the folder's history is no event: the start
    // removes that torn last line and never a line before it.
    void folderStartRemovesATornHistoryLine()
    {
        // The test context whose folders back the folder store.
        test::TestContext t;
        // Builds the folders and the log folder that the history is written in.
        t.makeFolders();
        // The log folder the history file goes in.
        QDir().mkpath(t.path("log"));
        // Only the id and kind are set; the other fields keep their defaults.
        HistoryEvent e;
        e.id = QStringLiteral("e1");
        e.kind = historykind::Admission;
        QByteArray line;
        QString error;
        // The line as the store itself encodes it.
        QVERIFY(encodeHistoryLine(e, &line, &error));
        QFile history(t.path(HistoryFile));
        QVERIFY(history.open(QIODevice::WriteOnly));
        // One whole line, then a line cut off with no line end.
        history.write(line + "e2\t2026/12/10 09:");
        history.close();
        // A new store on the folder, as a start makes.
        FolderStore store(t.ctx.appDir);
        QString message;
        // prepare() is where the torn line is cut.
        QVERIFY(store.prepare(&message));
        QVERIFY(history.open(QIODevice::ReadOnly));
        // The file holds exactly the complete line after prepare().
        QCOMPARE(history.readAll(), line);
        QList<HistoryEvent> read;
        QVERIFY(store.readHistory(&read, &error));
        // Only e1 is read back.
        QCOMPARE(read, QList<HistoryEvent> {e});
    }

    // A change of some beds and rooms goes into what the three files hold:
    // a short file grows to the ward's lines with the rest as it was, and a
    // file that cannot be read is never written over.
    void folderLayoutChangeKeepsWhatTheFilesHold_data()
    {
        // The raw bytes of the bed file, and whether the change should apply.
        QTest::addColumn<QByteArray>("beds");
        QTest::addColumn<bool>("applied");
        // Three bed lines, each with its CR LF.
        QTest::newRow("three bed lines") << QByteArray("a\r\nb\r\nc\r\n") << true;
        // The same lines without a final line end.
        QTest::newRow("no final line end") << QByteArray("a\r\nb\r\nc") << true;
        // The middle line holds one byte that does not decode.
        QTest::newRow("a line that cannot be read") << QByteArray("a\r\n\x81\r\nc\r\n") << false;
    }
    // Writes the three layout files, then applies a change to one bed and one room.
    void folderLayoutChangeKeepsWhatTheFilesHold()
    {
        // Fetches the bed bytes and whether the change should apply.
        QFETCH(QByteArray, beds);
        QFETCH(bool, applied);
        // The test context whose folders back the folder store.
        test::TestContext t;
        // Builds the folders the store expects.
        t.makeFolders();
        // The DB/Out folder beside DB.
        QVERIFY(QDir().mkpath(t.path("DB/Out")));
        QStringList numbers, colours;
        // One number and colour line for each room.
        for (int r = 0; r < BoardModel::RoomCount; ++r) {
            // Room numbers as plain text, starting at 101.
            numbers << QStringLiteral("%1").arg(101 + r);
            // Colour text such as "000", "001": the store must keep it as written, since the rooms
            // the change does not name come back unchanged below.
            colours << QStringLiteral("00%1").arg(r); // as another program may write it
        }
        // Any error text ends up here.
        QString error;
        // The bed file is written as raw bytes, so damage and a missing line end reach the store
        // as they are.
        QVERIFY(textfile::writeAtomic(t.path("DB/" + layoutfile::Beds), beds, &error));
        // The number and colour files are written line by line.
        QVERIFY(textfile::writeLines(t.path("DB/" + layoutfile::RoomNumbers), numbers, &error));
        QVERIFY(textfile::writeLines(t.path("DB/" + layoutfile::RoomColours), colours, &error));
        // A new store on the folder.
        FolderStore store(t.ctx.appDir);
        // One bed and one room are named; the rest must stay as the files hold them.
        WardChange change;
        // Marks that this change saves the layout.
        change.savesLayout = true;
        // Bed 5, free before, gets "e".
        change.beds.append({5, QString(), QStringLiteral("e")});
        // Room 2 gets a new number and colour.
        change.rooms.append({2, RoomFacts {numbers.at(2), colours.at(2)}, {QStringLiteral("203号室"), "255"}});
        // Done exactly when the row expects the change to apply.
        QCOMPARE(store.apply(change, &error) == ChangeResult::Done, applied);
        // The layout as read back after the change.
        const StoredLayout after = store.readLayout(QString());
        // A refused change leaves the bed file byte for byte, and the error names that file.
        if (!applied) {
            // The bed file is byte for byte as it was.
            QCOMPARE(test::readBytes(t.path("DB/" + layoutfile::Beds)), beds);
            QCOMPARE(after.roomNumbers.lines, QStringList()); // unread behind the damaged part
            // The error names the bed file.
            QVERIFY2(error.contains(layoutfile::Beds), qPrintable(error));
            return;
        }
        // The three lines kept, beds 3 and 4 filled in empty, then "e" at bed 5.
        QStringList expectedBeds {"a", "b", "c", "", "", "e"};
        // Filled to one line per bed, empty beyond the lines given.
        while (expectedBeds.size() < BoardModel::BedCount)
            expectedBeds << QString();
        // The beds come back in the grown list.
        QCOMPARE(after.beds.lines, expectedBeds);
        // Only room 2 changes; every other line stays as written, "00" prefix included.
        numbers[2] = QStringLiteral("203号室");
        colours[2] = QStringLiteral("255");
        // The room numbers and colours come back with only room 2 changed.
        QCOMPARE(after.roomNumbers.lines, numbers);
        QCOMPARE(after.roomColours.lines, colours);
    }

    // The ward's facts file beside DB, CP932 CR LF, one line per bed: a
    // change puts its beds in; a file no version wrote is never written over.
    void folderFactsFileKeepsWhatItHolds_data()
    {
        // The bytes stored before, whether the change should apply, and the bytes expected after.
        QTest::addColumn<QByteArray>("stored");
        // Whether the change should apply.
        QTest::addColumn<bool>("applied");
        // The facts file bytes expected after.
        QTest::addColumn<QByteArray>("after");
        // The facts line for bed 9 that the change makes.
        const QByteArray bed9 = "\x97\x5c\x96\xf1\t\x97\xe9\x96\xd8\r\n"; // 予約, 鈴木
        // The whole file expected after the change.
        QByteArray written;
        // Every bed gets an empty line except bed 9, which gets bed9, and bed 2, which keeps the
        // facts line the stored file gives it.
        for (int bed = 0; bed < BoardModel::BedCount; ++bed)
            written += bed == 9 ? bed9 : bed == 2 ? QByteArray("\x90\xb4\x91\x7c\x92\x86\r\n") : QByteArray("\r\n");
        // With no file yet, the result is the same file without bed 2's line: only bed 9 has
        // facts.
        QTest::newRow("none yet") << QByteArray() << true
                                  << QByteArray(written).replace("\x90\xb4\x91\x7c\x92\x86", "");
        // A file of three lines grows to one line per bed, keeping bed 2's line and adding bed
        // 9's.
        QTest::newRow("a short file") << QByteArray("\r\n\r\n\x90\xb4\x91\x7c\x92\x86\r\n") << true << written;
        // A status value the store does not know: the file is left as it is.
        QTest::newRow("an unknown status") << QByteArray("\r\n\r\n\x96\x9e\x8f\xb0\r\n") << false << QByteArray();
        // A byte that does not decode: the file is left as it is.
        QTest::newRow("a line that does not decode") << QByteArray("\x82\r\n") << false << QByteArray();
    }
    // Writes the facts file a row gives, then applies a reservation to bed 9.
    void folderFactsFileKeepsWhatItHolds()
    {
        // Fetches the stored bytes, whether the change should apply, and the bytes expected after.
        QFETCH(QByteArray, stored);
        QFETCH(bool, applied);
        QFETCH(QByteArray, after);
        // The test context whose folders back the folder store.
        test::TestContext t;
        // Builds the folders the store expects.
        t.makeFolders();
        // The ward's facts file as the store finds it.
        const QString file = t.path(BedFactsFile);
        // Any error text ends up here.
        QString error;
        // An empty row means no file and no Ward folder, as on a ward that never kept facts.
        if (!stored.isEmpty()) {
            QVERIFY(QDir().mkpath(t.path("Ward")));
            // The stored bytes are written as they are.
            QVERIFY(textfile::writeAtomic(file, stored, &error));
        }
        // A new store on the folder.
        FolderStore store(t.ctx.appDir);
        // A change that only sets bed 9's facts.
        WardChange change;
        // Marks that this change saves the layout.
        change.savesLayout = true;
        // Bed 9's entry stays empty.
        change.beds.append({9, QString(), QString()});
        // The facts are made first, so the lines below can set them through ->.
        change.beds.last().facts = BedFacts();
        // facts is optional: it is given a value first, then its status and name are set through
        // ->.
        change.beds.last().facts->status = BedStatus::Reserved;
        // Only the name is set in the reservation.
        change.beds.last().facts->reservation.name = QStringLiteral("鈴木");
        // Done exactly when the row expects the change to apply.
        QCOMPARE(store.apply(change, &error) == ChangeResult::Done, applied);
        // A refused change leaves the file's bytes, names BEDS.WBD in the error, and reports the
        // facts as failed.
        if (!applied) {
            // The facts file is byte for byte as it was.
            QCOMPARE(test::readBytes(file), stored);
            QVERIFY2(error.contains(QStringLiteral("BEDS.WBD")), qPrintable(error));
            // Reading the layout now reports the facts as failed.
            QCOMPARE(int(store.readLayout(QString()).factsState), int(StoreRead::Failed));
            return;
        }
        // The facts file holds exactly the bytes expected.
        QCOMPARE(test::readBytes(file), after);
        // The facts go only to their file beside DB, never into DB.
        QVERIFY(!QFileInfo::exists(t.path("DB/BEDS.WBD")));
    }

    // The folder store lists snapshots and kept records from the directory
    // entries' own types: the same names in the same order as Qt's listing,
    // with hidden entries, links of either kind and devices left out.
    void folderListsSnapshotsAndKeptRecordsAsQtDoes()
    {
        // The test context whose folders back the folder store.
        test::TestContext t;
        // Builds the folders the store expects.
        t.makeFolders();
        // The DB/Out folder holds kept records.
        QVERIFY(QDir().mkpath(t.path("DB/Out")));
        // Both places get the same entries: snapshots() must list only folders, and keptRecords()
        // only files.
        for (const QString &where : {QStringLiteral("BackUp"), QStringLiteral("DB/Out")}) {
            // The folder whose entries are listed.
            const QString dir = t.path(where);
            // "𠮷" (beyond U+FFFF) sorts before "ｱ" as strings but after it
            // by its UTF-8 bytes.
            for (const QString &name :
                 {QStringLiteral("令和08年12月10日"), QStringLiteral("令和08年01月02日"),
                  QStringLiteral("平成31年04月30日"), QStringLiteral("Z"), QStringLiteral("ｱ"), QStringLiteral("𠮷")})
                QVERIFY(QDir().mkpath(dir + "/d" + name));
            // A folder left aside for removal starts with a dot, and must not be listed.
            QVERIFY(QDir().mkpath(dir + "/.removing-令和08年12月01日"));
            // Plain files in both places.
            for (const QString &name : {QStringLiteral("退院佐藤_花子"), QStringLiteral("退院ｱｲ"), QStringLiteral("a"),
                                        QStringLiteral("𠮷")}) {
                // Each file is made empty.
                QFile f(dir + "/f" + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            // A hidden file must not be listed.
            QFile hidden(dir + "/.hidden");
            // Made empty.
            QVERIFY(hidden.open(QIODevice::WriteOnly));
            // A link to a folder, a link to a file and a link to nowhere: none of them is listed.
            QVERIFY(QFile::link(dir + "/d令和08年12月10日", dir + "/link-to-folder"));
            // A link to a file.
            QVERIFY(QFile::link(dir + "/fa", dir + "/link-to-file"));
            // A link that points nowhere.
            QVERIFY(QFile::link(dir + "/nowhere", dir + "/dangling"));
            // A FIFO stands for a device entry, and is not listed either.
            QCOMPARE(::mkfifo(QFile::encodeName(dir + "/fifo").constData(), 0600), 0);
        }
        // A new store on the folder.
        FolderStore store(t.ctx.appDir);
        // Only real folders in BackUp.
        const QStringList folders = store.snapshots();
        // The same list Qt's own listing gives: folders only, links left out, sorted by name.
        QCOMPARE(folders,
                 QDir(t.path("BackUp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name));
        // The expected order puts "d𠮷" before "dｱ": the UTF-16 string order, not the UTF-8 byte
        // order.
        QCOMPARE(folders,
                 (QStringList {"dZ", "d令和08年01月02日", "d令和08年12月10日", "d平成31年04月30日", "d𠮷", "dｱ"}));
        // Only real files in DB/Out.
        const QStringList files = store.keptRecords();
        // The same list as Qt's file listing without links.
        QCOMPARE(files, QDir(t.path("DB/Out")).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name));
        // Files only; hidden files and links are left out.
        QCOMPARE(files, (QStringList {"fa", "f退院佐藤_花子", "f退院ｱｲ", "f𠮷"}));
    }

    // The snapshot list a start has read is not read again while BackUp is
    // unchanged, yet every change shows at the next look: a folder another
    // program adds, the program's own backup and deletion.
    void folderSnapshotListFollowsEveryChange()
    {
        // A Ward on the folder store.
        Ward w(storeKinds()[QStringLiteral("folder")]);
        // Admits one patient, so a snapshot has a day's data.
        QVERIFY(w.admitSato(3));
        // The BackUp folder whose listing is checked.
        const QString backUp = w.t.path("BackUp");
        // Made by hand, as another program would add a snapshot folder.
        QVERIFY(QDir().mkpath(backUp + "/令和08年12月01日"));
        // Sets BackUp's modification time an hour back and leaves its access time alone.
        const auto settle = [&] { // as a ward's BackUp is: last changed long ago
            // Two settles in the same second give the same time, so the listing must follow
            // changes even when BackUp's time looks unchanged.
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            // utimensat() must succeed.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(backUp).constData(), times, 0), 0);
        };
        // BackUp looks as if nothing changed it for an hour.
        settle();
        // A second store on the same folder, as a start makes.
        FolderStore store(w.t.ctx.appDir);
        QString message;
        // The listing the start reads.
        QVERIFY2(store.prepare(&message), qPrintable(message));
        // The one folder made by hand.
        QCOMPARE(store.snapshots(), QStringList {"令和08年12月01日"});

        // Another folder made by hand.
        QVERIFY(QDir().mkpath(backUp + "/令和08年12月02日"));
        // The new folder shows at once.
        QCOMPARE(store.snapshots(), (QStringList {"令和08年12月01日", "令和08年12月02日"}));
        // The time is set back again, possibly to the same second as before.
        settle();
        // The folder added before the second settle is still listed.
        QCOMPARE(store.snapshots(), (QStringList {"令和08年12月01日", "令和08年12月02日"}));
        // This store's own backup.
        QVERIFY(store.takeSnapshot(SnapshotDay, QString()).started);
        // The new snapshot is listed.
        QCOMPARE(store.snapshots(), (QStringList {"令和08年12月01日", "令和08年12月02日", SnapshotDay}));
        // The time is set back again.
        settle();
        // The count stays at three after settling.
        QCOMPARE(store.snapshots().size(), 3);
        QString error;
        // This store's own deletion.
        QVERIFY2(store.removeSnapshot("令和08年12月01日", {}, &error), qPrintable(error));
        // The deleted folder is gone from the listing.
        QCOMPARE(store.snapshots(), (QStringList {"令和08年12月02日", SnapshotDay}));
    }

    // A snapshot's deletion and its event, stopped at each step and started
    // again: both happened or neither did, and nothing is left aside.
    void folderSnapshotDeletionIsWholeAcrossAStop_data()
    {
        // The step that is made to fail, and whether the snapshot ends up deleted.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("deleted");
        // A stop before the intent is written: the next start leaves the snapshot and no event.
        QTest::newRow("staging the event") << "stage ../log/history.WBD" << false;
        QTest::newRow("the intent") << "intent" << false;
        // A stop at or after the append: the next start finishes the deletion, with exactly one
        // event.
        QTest::newRow("the append") << "append ../log/history.WBD" << true;
        // The snapshot folder has not yet been moved aside.
        QTest::newRow("putting the folder aside") << "move ../BackUp/" + SnapshotDay << true;
    }
    // Stops a snapshot deletion at one step, then starts again and checks what is left.
    void folderSnapshotDeletionIsWholeAcrossAStop()
    {
        // Fetches the step and the expected outcome.
        QFETCH(QString, step);
        QFETCH(bool, deleted);
        // A Ward on the folder store.
        Ward w(storeKinds()[QStringLiteral("folder")]);
        QVERIFY(w.admitSato(3));
        // The snapshot that the deletion below is stopped in.
        QVERIFY(w.store->takeSnapshot(SnapshotDay, QString()).started);
        // And one a run removed only in part before it ended.
        const QString leftAside = w.t.path(QStringLiteral("BackUp/.removing-令和08年12月01日"));
        // A folder left aside, with a DB folder inside.
        QVERIFY(QDir().mkpath(leftAside + "/DB"));
        // Only the named step fails; the hook is cleared right after, so the new store's prepare()
        // runs every step.
        textfile::setStepHook([&](const QString &s) { return s != step; });
        QString error;
        // The free removeSnapshot, which also writes the deletion event.
        QVERIFY(!removeSnapshot(w.ctx(), SnapshotDay, &error));
        // The hook is cleared before the store starts again.
        textfile::setStepHook({});

        // A new store stands for the next start.
        FolderStore again(w.t.ctx.appDir);
        QString message;
        // prepare() is where the new start either finishes or rolls back the deletion.
        QVERIFY2(again.prepare(&message), qPrintable(message));
        // The snapshot is gone only on the rows marked deleted.
        QCOMPARE(again.snapshots(), deleted ? QStringList() : QStringList {SnapshotDay});
        QList<HistoryEvent> events;
        // The history as the new start reads it.
        QVERIFY(again.readHistory(&events, &error));
        // Counts deletion events for this day only.
        const auto deletions = std::count_if(events.begin(), events.end(), [](const HistoryEvent &e) {
            return e.kind == historykind::SnapshotDeletion && e.detail == SnapshotDay;
        });
        // Exactly one such event when deleted, none otherwise.
        QCOMPARE(int(deletions), deleted ? 1 : 0);
        // Hidden entries are listed here, so the folder left aside by the earlier run must be gone
        // too.
        QCOMPARE(QDir(w.t.path("BackUp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 deleted ? QStringList() : QStringList {SnapshotDay});
    }
};

// A main with no GUI application.
QTEST_GUILESS_MAIN(TestStoreContract)
#include "tst_storecontract.moc"
