// The ward's server hangs: this terminal's server process is stopped
// (SIGSTOP), over the Unix socket and over TCP. No call may hold the board
// for long: the banner comes within seconds, the board's events keep
// running, a change cut off is told by what may have become of it, and once
// the process runs again the board reconnects and shows the store. The
// process is always let run again at the end.
#include <QElapsedTimer>
#include <QtTest>
#include <memory>

#include "board/dischargereadmission.h"
#include "core/settingsstore.h"
#include "scratchdatabase.h"
#include "stoppedserver.h"
#include "support/tcpforwarder.h"
#include "wardterminal.h"

using namespace velto;
using test::patient;
using test::ScratchDatabase;
using test::TcpForwarder;

namespace {

const QString Sato = QStringLiteral("佐藤_一郎_昭和10年5月3日");
// Upper bounds with slack: the old board froze for as long as the server
// did; no speed is asserted.
constexpr qint64 Bound = 8000;

} // namespace

class TestHungServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TcpForwarder> m_network;

    QString connection(ScratchDatabase &s, bool tcp)
    {
        if (!tcp)
            return s.connectionString();
        m_network = std::make_unique<TcpForwarder>(TcpForwarder::unixSocketOf(ScratchDatabase::server()));
        return s.connectionString() + m_network->keywords();
    }

private slots:
    void cleanup() { m_network.reset(); }

    void bannerWhileTheBoardRuns_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("Unix socket") << false;
        QTest::newRow("TCP") << true;
    }
    void bannerWhileTheBoardRuns()
    {
        QFETCH(bool, tcp);
        ScratchDatabase s;
        QVERIFY(s.ok());
        test::Terminal a(connection(s, tcp), "a"); // the board's own heartbeat
        QVERIFY(a.connected);
        QCOMPARE(int(a.admit(3, patient("佐藤", "一郎", "10年")).outcome), int(SaveResult::Saved));
        test::StoppedProcess server;
        server.stop(test::terminalProcess(s));
        QVERIFY(server.pid > 0);

        QElapsedTimer hung;
        hung.start();
        const qint64 stall = test::longestStall([&] { return !a.board->status().storeFault.isEmpty(); }, 2 * Bound);
        QCOMPARE(a.board->status().storeFault, storetext::ServerLost);
        QVERIFY2(hung.elapsed() < Bound, qPrintable(QString::number(hung.elapsed())));
        QVERIFY2(stall < 2000, qPrintable(QString::number(stall)));
        QVERIFY(!canChange(a.t.ctx, a.board->model()));
        QCOMPARE(a.model().bedEntry(3), Sato); // the last state stays

        // A read while the server is lost does not wait for it.
        QElapsedTimer read;
        read.start();
        StoredRecord record;
        QString error;
        QCOMPARE(int(a.store->readRecord(RecordRef::today(Sato), &record, &error)), int(StoreRead::Failed));
        QVERIFY(read.elapsed() < Bound);

        server.resume();
        QTRY_VERIFY_WITH_TIMEOUT(a.board->status().storeFault.isEmpty(), 20000);
        QCOMPARE(int(a.admit(4, patient("鈴木", "一郎", "10年")).outcome), int(SaveResult::Saved));
    }

    // The server stops between the change's statements and the commit's
    // answer: the call returns, says the change may be stored, and after
    // the server is back the board shows what the store holds.
    void changeCutOffByAHang_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("change");
        for (const bool tcp : {false, true}) {
            const char *network = tcp ? "TCP" : "Unix socket";
            QTest::addRow("%s: save", network) << tcp << "save";
            QTest::addRow("%s: discharge", network) << tcp << "discharge";
        }
    }
    void changeCutOffByAHang()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, change);
        ScratchDatabase s;
        QVERIFY(s.ok());
        test::Terminal a(connection(s, tcp), "a");
        QVERIFY(a.connected);
        a.store->setHeartbeat(3600 * 1000); // the change meets the hang first
        QCOMPARE(int(a.admit(3, patient("佐藤", "一郎", "10年")).outcome), int(SaveResult::Saved));
        const qint64 pid = test::terminalProcess(s);
        QVERIFY(pid > 0);
        test::StoppedProcess server;
        a.store->setBeforeCommit([&] { server.stop(pid); });
        a.t.prompter.clear();

        QElapsedTimer call;
        call.start();
        int bed = 3;
        if (change == "save") {
            bed = 4;
            QCOMPARE(int(a.admit(bed, patient("鈴木", "一郎", "10年")).outcome), int(SaveResult::Failed));
        } else {
            a.t.prompter.answers = {true, false}; // discharge, keep the record
            QVERIFY(!dischargePatient(a.t.ctx, a.model(), bed));
        }
        QVERIFY2(call.elapsed() < Bound, qPrintable(QString::number(call.elapsed())));
        a.store->setBeforeCommit({});
        QCOMPARE(a.t.prompter.asked.constLast().text, storetext::OutcomeUnknown);
        QTRY_COMPARE_WITH_TIMEOUT(a.board->status().storeFault, storetext::ServerLost, int(Bound));

        server.resume();
        a.store->setHeartbeat(200);
        QTRY_VERIFY_WITH_TIMEOUT(a.board->status().storeFault.isEmpty(), 20000);
        test::Terminal b(s.connectionString(), "b");
        QVERIFY(b.connected);
        QTRY_COMPARE_WITH_TIMEOUT(a.model().bedEntry(bed), b.stored(bed), 5000);
    }

    // Every call of the store is bounded, not only those the tests above
    // make: each meets a server process stopped under it and returns.
    void everyCallIsBounded_data()
    {
        QTest::addColumn<QString>("call");
        for (const char *call :
             {"readLayout", "readRecord", "keptRecords", "readPhoto", "apply", "readHistory", "readFacility",
              "writeFacility", "snapshots", "takeSnapshot", "removeSnapshot", "staff accounts"})
            QTest::newRow(call) << call;
    }
    void everyCallIsBounded()
    {
        QFETCH(QString, call);
        ScratchDatabase s;
        QVERIFY(s.ok());
        PgStore store(s.connectionString(), QString(), QStringLiteral("bare"));
        QString error;
        QVERIFY2(store.open(&error, 1000), qPrintable(error));
        test::StoppedProcess server;
        server.stop(test::terminalProcess(s));
        QVERIFY(server.pid > 0);

        QElapsedTimer elapsed;
        elapsed.start();
        QByteArray bytes;
        QList<HistoryEvent> events;
        const RecordRef ref = RecordRef::today(Sato);
        if (call == "readLayout")
            QCOMPARE(int(store.readLayout(QString()).beds.state), int(StoreRead::Failed));
        else if (call == "readRecord") {
            StoredRecord record;
            QCOMPARE(int(store.readRecord(ref, &record, &error)), int(StoreRead::Failed));
        } else if (call == "keptRecords")
            QCOMPARE(store.keptRecords(), QStringList());
        else if (call == "readPhoto")
            QVERIFY(!store.readPhoto(ref, QStringLiteral("/nowhere.jpg"), &bytes));
        else if (call == "apply") {
            WardChange change;
            change.writes.append({ref, StoredRecord::fromStoredForm(QByteArray("001:佐藤\r\n"))});
            QVERIFY(store.apply(change, &error) != ChangeResult::Done);
        } else if (call == "readHistory")
            QVERIFY(!store.readHistory(&events, &error));
        else if (call == "readFacility")
            QCOMPARE(int(store.readFacility(&bytes, &error)), int(StoreRead::Failed));
        else if (call == "writeFacility")
            QVERIFY(store.writeFacility("x", std::nullopt, &error) != ChangeResult::Done);
        else if (call == "snapshots")
            QCOMPARE(store.snapshots(), QStringList());
        else if (call == "takeSnapshot")
            QVERIFY(store.takeSnapshot(QStringLiteral("令和08年12月10日"), QString()).copied.isEmpty());
        else if (call == "removeSnapshot")
            QVERIFY(!store.removeSnapshot(QStringLiteral("令和08年12月10日"), {}, &error));
        else if (call == "staff accounts")
            QVERIFY(!store.wardSettings()->refresh()); // the last values stay
        QVERIFY2(elapsed.elapsed() < Bound, qPrintable(QString::number(elapsed.elapsed())));
    }
};

QTEST_MAIN(TestHungServer)
#include "tst_hungserver.moc"
