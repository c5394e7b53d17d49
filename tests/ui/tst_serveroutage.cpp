// The windows while the ward's server cannot be reached or hangs. The
// record window shows what this terminal last read, to look at only, or says
// that it cannot show the patient; never an empty record blamed on the
// record, never the error report. The board shows its banner within seconds
// of a hung server and keeps running meanwhile. The server is reached
// through a TCP port the test can cut, or its process is stopped.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "record/recordfields.h"
#include "store/errorlog.h"
#include "store/scratchdatabase.h"
#include "store/stoppedserver.h"
#include "store/wardterminal.h"
#include "support/tcpforwarder.h"
#include "support/widgets.h"
#include "ui/patientrecorddialog.h"
#include "ui/wardboardwindow.h"

using namespace velto;
using test::child;
using test::patient;
using test::ScratchDatabase;
using test::TcpForwarder;

namespace {

const QString Sato = QStringLiteral("佐藤_一郎_昭和10年5月3日");
const QString Suzuki = QStringLiteral("鈴木_花子_昭和10年5月3日");

struct Opened {
    QString status;
    QString familyName;
    bool readOnly = false;
    bool saveEnabled = false;
};

Opened openRecord(test::Terminal &t, const QString &key, const QString &png = QString())
{
    RecordHost host;
    host.bedEntry = key;
    PatientRecordDialog w(t.t.ctx, host);
    w.show();
    if (!png.isEmpty())
        w.grab().save(png);
    return {w.statusText(), child<QLineEdit>(w, "txtNameKanji")->text(), w.readOnlyMode(),
            child<QPushButton>(w, "Command3")->isEnabled()};
}

} // namespace

class TestServerOutage : public QObject {
    Q_OBJECT

private slots:
    void recordOpenedDuringOutage()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        TcpForwarder network(TcpForwarder::unixSocketOf(ScratchDatabase::server()));
        QVERIFY(network.ok());
        test::Terminal other(s.connectionString(), "other");
        test::Terminal a(s.connectionString() + network.keywords(), "a");
        QVERIFY(a.connected);
        a.store->setHeartbeat(200);
        QCOMPARE(int(other.admit(3, patient("佐藤", "一郎", "10年")).outcome), int(SaveResult::Saved));
        QCOMPARE(openRecord(a, Sato).familyName, QStringLiteral("佐藤")); // A reads it once
        QCOMPARE(int(other.admit(4, patient("鈴木", "花子", "10年")).outcome), int(SaveResult::Saved));

        network.cut();
        QTRY_COMPARE_WITH_TIMEOUT(a.board->status().storeFault, storetext::ServerLost, 5000);
        const Opened read = openRecord(a, Sato, qEnvironmentVariable("VELTO_RECORD_PNG"));
        QCOMPARE(read.status, storetext::RecordFromCache);
        QCOMPARE(read.familyName, QStringLiteral("佐藤"));
        QVERIFY(read.readOnly);
        QVERIFY(!read.saveEnabled);
        const Opened never = openRecord(a, Suzuki);
        QCOMPARE(never.status, storetext::RecordUnavailable);
        QCOMPARE(never.familyName, QString());
        QVERIFY(never.readOnly);
        QVERIFY2(a.t.prompter.texts().isEmpty(), qPrintable(a.t.prompter.texts().join('|'))); // no box

        // Back: the record as stored, editable again.
        network.restore();
        QTRY_VERIFY_WITH_TIMEOUT(a.board->status().storeFault.isEmpty(), 10000);
        const Opened back = openRecord(a, Suzuki);
        QCOMPARE(back.familyName, QStringLiteral("鈴木"));
        QVERIFY(!back.readOnly);
    }

    // The board had not yet noticed the outage when the window opened:
    // the failed read itself tells the store the server is gone.
    void recordOpenedBeforeTheBoardNoticed()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        TcpForwarder network(TcpForwarder::unixSocketOf(ScratchDatabase::server()));
        QVERIFY(network.ok());
        test::Terminal a(s.connectionString() + network.keywords(), "a");
        QVERIFY(a.connected);
        a.store->setHeartbeat(3600 * 1000);
        QCOMPARE(int(a.admit(3, patient("佐藤", "一郎", "10年")).outcome), int(SaveResult::Saved));
        network.cut();
        const Opened read = openRecord(a, Sato);
        QCOMPARE(read.status, storetext::RecordFromCache);
        QCOMPARE(read.familyName, QStringLiteral("佐藤"));
        QVERIFY(!a.t.prompter.texts().contains(unexpectedErrorText()));
    }

    // The connection goes between the save's statements and its commit:
    // the window says the save may be stored, takes no more typing, and
    // once the server is back shows what the store holds.
    void saveCutOffAtTheCommit()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        TcpForwarder network(TcpForwarder::unixSocketOf(ScratchDatabase::server()));
        QVERIFY(network.ok());
        test::Terminal a(s.connectionString() + network.keywords(), "a");
        QVERIFY(a.connected);
        a.store->setHeartbeat(200);
        QCOMPARE(int(a.admit(3, patient("佐藤", "一郎", "10年")).outcome), int(SaveResult::Saved));

        RecordHost host;
        host.bedEntry = Sato;
        PatientRecordDialog w(a.t.ctx, host);
        w.show();
        auto *given = child<QLineEdit>(w, "txtNameKanji2");
        given->setText(QStringLiteral("次郎"));
        a.store->setBeforeCommit([&] { network.cut(); });
        QVERIFY(!w.save());
        a.store->setBeforeCommit({});
        QCOMPARE(a.t.prompter.texts(), QStringList {storetext::OutcomeUnknown});
        QVERIFY(w.readOnlyMode());
        if (!qEnvironmentVariableIsEmpty("VELTO_RECORD_PNG"))
            w.grab().save(qEnvironmentVariable("VELTO_RECORD_PNG") + QStringLiteral(".unknown.png"));

        network.restore();
        // The store's; a loaded machine may take long to reconnect.
        QTRY_COMPARE_WITH_TIMEOUT(given->text(), QStringLiteral("一郎"), 30000);
        QVERIFY(!w.readOnlyMode());
        QCOMPARE(w.oldKey(), Sato);
    }

    // The board's own heartbeat meets a server process that hangs: the
    // banner within seconds, the board's events running all the while,
    // and the board editable again once the process runs.
    void boardBannerForAHungServer()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        test::TestContext tc;
        PgStore store(s.connectionString(), QString(), QStringLiteral("board"));
        QString error;
        QVERIFY2(store.open(&error, 1000), qPrintable(error));
        tc.ctx.store = &store;
        tc.ctx.currentAccount = {QStringLiteral("nurse1"), Authority::Full, QStringLiteral("山田"), QString()};
        tc.ctx.todayEraDate = QStringLiteral("令和08年12月10日");
        WardBoardWindow w(tc.ctx);
        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.readOnlyText(), QString());

        test::StoppedProcess server;
        server.stop(test::terminalProcess(s));
        QVERIFY(server.pid > 0);
        QElapsedTimer hung;
        hung.start();
        const qint64 stall = test::longestStall([&] { return w.readOnlyText() == storetext::ServerLost; }, 20000);
        QCOMPARE(w.readOnlyText(), storetext::ServerLost);
        QVERIFY2(hung.elapsed() < 8000, qPrintable(QString::number(hung.elapsed())));
        QVERIFY2(stall < 2000, qPrintable(QString::number(stall)));
        if (!qEnvironmentVariableIsEmpty("VELTO_BOARD_PNG"))
            w.grab().save(qEnvironmentVariable("VELTO_BOARD_PNG"));

        server.resume();
        QTRY_COMPARE_WITH_TIMEOUT(w.readOnlyText(), QString(), 20000);
        QVERIFY(canChange(tc.ctx, w.model()));
    }
};

QTEST_MAIN(TestServerOutage)
#include "tst_serveroutage.moc"
