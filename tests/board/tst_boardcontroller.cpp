#include <QtTest>

#include "board/boardcontroller.h"
#include "board/wardlayout.h"
#include "core/textfile.h"
#include "record/recordfields.h"
#include "record/recordfile.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {
const QString Today = QStringLiteral("令和08年12月10日");
const QString PastDay = QStringLiteral("令和08年11月01日");
const QString Sato = QStringLiteral("佐藤_一郎_昭和10年5月3日");
const QString Tanaka = QStringLiteral("田中_次郎_昭和20年1月1日");

// Counts the records read, to see what the search keeps.
struct CountingStore : FolderStore {
    using FolderStore::FolderStore;
    int reads = 0;
    StoreRead readRecord(const RecordRef &ref, StoredRecord *record, QString *error) override
    {
        ++reads;
        return FolderStore::readRecord(ref, record, error);
    }
};

void writeRecord(TestContext &tc, const QString &key, const QString &patientId)
{
    PatientRecord r = newPatientRecord();
    const QStringList parts = key.split('_');
    r.setValue(recordkey::FamilyName, parts.at(0));
    r.setValue(recordkey::GivenName, parts.at(1));
    r.setValue(QStringLiteral("000"), patientId);
    r.setValue(QStringLiteral("001"), QStringLiteral("さとう"));
    QVERIFY(writePatientRecord(tc.ctx, RecordRef::today(key), r));
}

QString savedBed(const TestContext &tc, int bed)
{
    QStringList lines;
    QString error;
    textfile::readLines(tc.path("DB/" + layoutfile::Beds), &lines, &error);
    return lines.value(bed);
}
} // namespace

class TestBoardController : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> tc;

private slots:
    void init()
    {
        tc = std::make_unique<TestContext>();
        tc->makeFolders();
        tc->ctx.currentAccount.authority = Authority::Full;
        tc->ctx.todayEraDate = Today;
        QDir().mkpath(tc->path("BackUp/" + PastDay));
    }

    // Closing the board: today's layout is written when the account may
    // write it, and the automatic backup is due by the option and a full
    // authority alone.
    void closing_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<int>("backupOnOff");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("backupDue");
        QTest::newRow("full, backup on") << 2 << 1 << false << false << true << true;
        QTest::newRow("full, backup on, past day") << 2 << 1 << true << false << false << true;
        QTest::newRow("full, backup off") << 2 << 0 << false << false << true << false;
        QTest::newRow("full, damaged layout") << 2 << 1 << false << true << false << true;
        QTest::newRow("restricted, backup on") << 1 << 1 << false << false << false << false;
        QTest::newRow("unknown authority, backup on") << 3 << 1 << false << false << false << false;
    }
    void closing()
    {
        QFETCH(int, authority);
        QFETCH(int, backupOnOff);
        QFETCH(bool, snapshot);
        QFETCH(bool, damaged);
        QFETCH(bool, written);
        QFETCH(bool, backupDue);
        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        tc->ctx.optionValues.backupOnOff = backupOnOff;
        BoardController board(tc->ctx);
        board.load();
        QCOMPARE(board.dates(), (QStringList {Today, PastDay}));
        if (snapshot)
            QVERIFY(board.changeDisplayDate(1));
        if (damaged)
            board.model().status().layoutFault = QStringLiteral("ROOM.WBDの241行目");
        board.model().setBedEntry(1, Tanaka);
        QCOMPARE(layoutSavePermitted(tc->ctx, board.model()), written);
        QCOMPARE(board.close(), backupDue);
        QCOMPARE(savedBed(*tc, 1) == Tanaka, written);
    }

    // Midnight with the board open: in the first minute of the new day the
    // ended day's snapshot is taken on the backup's conditions, once; the
    // new day heads the date list either way.
    void dayEndSnapshot_data()
    {
        QTest::addColumn<QTime>("after");
        QTest::addColumn<int>("authority");
        QTest::addColumn<int>("backupOnOff");
        QTest::addColumn<bool>("taken");
        QTest::newRow("first minute") << QTime(0, 0, 1) << 2 << 1 << true;
        QTest::newRow("last second of the first minute") << QTime(0, 0, 59) << 2 << 1 << true;
        QTest::newRow("woken later") << QTime(0, 1, 0) << 2 << 1 << false;
        QTest::newRow("backup off") << QTime(0, 0, 1) << 2 << 0 << false;
        QTest::newRow("restricted account") << QTime(0, 0, 1) << 1 << 1 << false;
    }
    void dayEndSnapshot()
    {
        QFETCH(QTime, after);
        QFETCH(int, authority);
        QFETCH(int, backupOnOff);
        QFETCH(bool, taken);
        const QString nextDay = QStringLiteral("令和08年12月11日");
        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        tc->ctx.optionValues.backupOnOff = backupOnOff;
        tc->clock.set(QDateTime(QDate(2026, 12, 10), QTime(23, 59, 58)));
        BoardController board(tc->ctx);
        board.load();
        if (authority == 2)
            board.model().setBedEntry(1, Tanaka); // not yet stored: the copy holds it all the same
        QVERIFY(!board.followClock().turned);

        tc->clock.set(QDateTime(QDate(2026, 12, 11), after));
        const BoardController::DayTurn turn = board.followClock();
        QVERIFY(turn.turned);
        QCOMPARE(turn.snapshotTaken, taken);
        QCOMPARE(turn.endedDay, Today);
        QCOMPARE(tc->store->snapshots().contains(Today), taken);
        if (taken) {
            QStringList lines;
            QString error;
            QVERIFY(textfile::readLines(tc->path("BackUp/" + Today + "/" + layoutfile::Beds), &lines, &error));
            QCOMPARE(lines.value(1), Tanaka);
        }
        QCOMPARE(tc->ctx.todayEraDate, nextDay);
        const QStringList expected = taken ? QStringList {nextDay, Today, PastDay} : QStringList {nextDay, PastDay};
        QCOMPARE(board.dates(), expected);
        QVERIFY(board.showsToday());

        // Once per day: the next seconds of the same day take nothing more.
        QDir(tc->path("BackUp/" + Today)).removeRecursively();
        tc->clock.set(QDateTime(QDate(2026, 12, 11), QTime(0, 0, 59)));
        QVERIFY(!board.followClock().turned);
        QVERIFY(!tc->store->snapshots().contains(Today));
    }

    // A past day on the board stays on it when the list grows at midnight;
    // a clock set back changes nothing.
    void dayTurnKeepsThePastDayShown()
    {
        tc->ctx.optionValues.backupOnOff = 1;
        tc->clock.set(QDateTime(QDate(2026, 12, 10), QTime(23, 59, 58)));
        BoardController board(tc->ctx);
        board.load();
        board.model().setBedEntry(1, Tanaka);
        QVERIFY(board.saveLayout());
        QVERIFY(board.changeDisplayDate(1));
        QCOMPARE(board.snapshotFolder(), PastDay);
        tc->clock.set(QDateTime(QDate(2026, 12, 11), QTime(0, 0, 5)));
        QVERIFY(board.followClock().snapshotTaken);
        QCOMPARE(board.dates(), (QStringList {QStringLiteral("令和08年12月11日"), Today, PastDay}));
        QCOMPARE(board.snapshotFolder(), PastDay);
        QVERIFY(board.model().bedEntry(1).isEmpty()); // still the past day's board

        tc->clock.set(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        QVERIFY(!board.followClock().turned);
        QCOMPARE(board.dates().size(), 3);
    }

    // The day shown and the board's health are the controller's, told by
    // stateChanged: a past day, the store lost and back, and a layout part
    // that no longer reads whole when another terminal's change is read.
    void stateIsSignalled()
    {
        BoardController board(tc->ctx);
        board.load();
        QSignalSpy spy(&board, &BoardController::stateChanged);
        QVERIFY(canChange(tc->ctx, board.model()));

        QVERIFY(board.changeDisplayDate(1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(board.status().shownDay, 1);
        QVERIFY(!canChange(tc->ctx, board.model()));
        QVERIFY(board.changeDisplayDate(0));
        QCOMPARE(spy.count(), 2);

        board.storeEvent(WardStore::Event::Lost);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(layoutReadOnlyText(board.status()), storetext::ServerLost);
        QVERIFY(!canChange(tc->ctx, board.model()));
        board.storeEvent(WardStore::Event::Regained);
        QCOMPARE(spy.count(), 4);
        QVERIFY(canChange(tc->ctx, board.model()));

        QString error;
        QVERIFY(textfile::writeAtomic(tc->path("DB/" + layoutfile::RoomColours), "red\r\n", &error));
        board.otherTerminalChanged();
        QCOMPARE(spy.count(), 5);
        QCOMPARE(board.status().layoutFaultFile, layoutfile::RoomColours);
        QVERIFY(!canChange(tc->ctx, board.model()));
        QVERIFY(!layoutSavePermitted(tc->ctx, board.model()));
    }

    void selection()
    {
        BoardController board(tc->ctx);
        board.load();
        QCOMPARE(board.selectedBed(), 0);
        QVERIFY(board.selectBed(239));
        QVERIFY(!board.selectBed(240));
        QVERIFY(!board.selectBed(-1));
        QCOMPARE(board.selectedBed(), 239);
        board.model().setBedEntry(239, Sato);
        QVERIFY(board.state().occupied);
        QVERIFY(board.isEnabled(BoardCommand::Discharge));
        QVERIFY(!board.isEnabled(BoardCommand::Readmit));
        // Loading again starts from the first bed and today.
        QVERIFY(board.changeDisplayDate(1));
        board.load();
        QCOMPARE(board.selectedBed(), 0);
        QVERIFY(board.showsToday());
    }

    // The search reads each bed's record once; it reads it again only
    // when that bed changes (a move, a save of its record) or another day
    // is shown, and finds the shown day's record.
    void findKeepsWhatItRead()
    {
        auto *store = new CountingStore(tc->ctx.appDir);
        tc->store.reset(store);
        tc->ctx.store = store;
        writeRecord(*tc, Sato, QStringLiteral("P-100"));
        QVERIFY(QFile::copy(tc->path("DB/" + Sato), tc->path("BackUp/" + PastDay + "/" + Sato)));
        QString error;
        QStringList pastBeds(BoardModel::BedCount);
        pastBeds[6] = Sato; // where the patient lies today after the move below
        const QString past = tc->path("BackUp/" + PastDay + "/");
        QVERIFY(textfile::writeLines(past + layoutfile::Beds, pastBeds, &error));
        QVERIFY(textfile::writeLines(past + layoutfile::RoomNumbers, QStringList(BoardModel::RoomCount), &error));
        QVERIFY(textfile::writeLines(past + layoutfile::RoomColours,
                                     QStringList(BoardModel::RoomCount, QString::number(BoardModel::InitialRoomColour)),
                                     &error));
        BoardController board(tc->ctx);
        board.load();
        board.model().setBedEntry(5, Sato);
        board.model().setBedEntry(7, Tanaka); // no record: found by the bed's names

        store->reads = 0;
        QCOMPARE(board.findPatients(QStringLiteral("さとう"), false), QList<int> {5});
        QCOMPARE(store->reads, 2);
        QCOMPARE(board.findPatients(QStringLiteral("p-1"), false), QList<int> {5});
        QCOMPARE(board.findPatients(QStringLiteral("田中"), false), QList<int> {7});
        QCOMPARE(board.findPatients(QStringLiteral("次郎"), false), QList<int> {7});
        QCOMPARE(board.findPatients(QStringLiteral("佐藤"), true), QList<int> {});
        QCOMPARE(store->reads, 2);

        // Saved with a new ID under the same key: only that record again.
        writeRecord(*tc, Sato, QStringLiteral("P-200"));
        store->reads = 0;
        board.recordSaved(5, Sato);
        QCOMPARE(board.findPatients(QStringLiteral("P-200"), true), QList<int> {5});
        QCOMPARE(store->reads, 1);

        // Moved: the bed it went to is read, the one it left is free.
        board.model().exchangeBeds(5, 6);
        QCOMPARE(board.findPatients(QStringLiteral("P-200"), false), QList<int> {6});
        QCOMPARE(store->reads, 2);

        // A past day with the patient in the same bed: that day's record.
        QVERIFY(board.changeDisplayDate(1));
        QCOMPARE(board.findPatients(QStringLiteral("P-200"), false), QList<int> {});
        QCOMPARE(board.findPatients(QStringLiteral("P-100"), false), QList<int> {6});
        QVERIFY(board.changeDisplayDate(0));
        QCOMPARE(board.findPatients(QStringLiteral("P-200"), false), QList<int> {6});
    }

    // One record file per patient: a key may only be saved for the bed that
    // already holds it, or when no bed does.
    void keyTakenByOtherBed_data()
    {
        QTest::addColumn<int>("bed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the bed's own key") << 5 << Sato << false;
        QTest::newRow("another bed's key") << 6 << Sato << true;
        QTest::newRow("the last bed's key, from the first") << 0 << Tanaka << true;
        QTest::newRow("a key no bed holds") << 5 << QStringLiteral("鈴木_花子_平成1年2月3日") << false;
    }
    void keyTakenByOtherBed()
    {
        QFETCH(int, bed);
        QFETCH(QString, key);
        QFETCH(bool, taken);
        BoardController board(tc->ctx);
        board.model().setBedEntry(5, Sato);
        board.model().setBedEntry(239, Tanaka);
        QCOMPARE(board.keyTakenByOtherBed(bed, key), taken);
    }
};

QTEST_GUILESS_MAIN(TestBoardController)
#include "tst_boardcontroller.moc"
