// A history that cannot be written (here a folder in its place, which stops
// root too) fails every move before anything in the ward changes: no file
// renamed, no intent left for the next start, the failure naming the
// history; the ward starts again and the board shows what the files hold.
#include <QDirIterator>
#include <QtTest>

#include "core/history.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "moves.h"
#include "store/wardstart.h"
#include "support/testcontext.h"

using namespace velto;
using namespace velto::safety;

namespace {

// Every file of DB and DB/Out, hidden ones (an intent, a staged file) too.
QMap<QString, QByteArray> wardFiles(const AppContext &ctx)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(ctx.path(QStringLiteral("DB")), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

void historyMadeUnwritable(const AppContext &ctx)
{
    const QString history = ctx.path(HistoryFile);
    QFile::remove(history);
    QVERIFY(QDir().mkpath(history + QStringLiteral("/inside")));
}

} // namespace

class TestUnwritableHistory : public QObject {
    Q_OBJECT

private slots:
    void everyMoveFailsWhole_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : MoveKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void everyMoveFailsWhole()
    {
        QFETCH(QString, kind);
        test::TestContext t;
        QVERIFY(layFixture(t.ctx));
        historyMadeUnwritable(t.ctx);
        const auto before = wardFiles(t.ctx);

        QVERIFY(!doMove(t.ctx, kind));
        QCOMPARE(wardFiles(t.ctx), before);
        // The nurse is told which file, not the unexpected-error box.
        QVERIFY(!t.prompter.texts().isEmpty());
        QCOMPARE(t.prompter.texts().last(),
                 storetext::FileNotWritten.arg(textfile::notWrittenText(t.path(HistoryFile))));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("log/error.log"))));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("DB/.~velto-change"))));

        // The ward starts, and its board shows the patient where the files
        // keep them.
        t.prompter.clear();
        QVERIFY(prepareDataFolders(t.ctx));
        QVERIFY(t.prompter.asked.isEmpty());
        BoardModel m;
        QVERIFY(loadToday(t.ctx, m));
        QCOMPARE(m.bedEntry(0), InBed);
        QCOMPARE(m.bedEntry(1), QString());
        QCOMPARE(wardFiles(t.ctx), before);
    }

    // What the store reports names the file that could not be written.
    void failureNamesTheHistory()
    {
        test::TestContext t;
        QVERIFY(layFixture(t.ctx));
        historyMadeUnwritable(t.ctx);
        const auto before = wardFiles(t.ctx);
        WardChange change;
        change.writes.append({RecordRef::kept(InBed), StoredRecord::fromStoredForm("kept")});
        change.removals << RecordRef::today(InBed);
        change.events << newHistoryEvent(t.ctx, historykind::DischargeKept, QStringLiteral("1"), QStringLiteral("1"),
                                         InBed);
        QString error;
        QCOMPARE(t.ctx.store->apply(change, &error), ChangeResult::Failed);
        QCOMPARE(error, QStringLiteral("ファイルを書き込めませんでした。\r") + t.path(HistoryFile));
        QCOMPARE(wardFiles(t.ctx), before);
    }
};

QTEST_GUILESS_MAIN(TestUnwritableHistory)
#include "tst_unwritablehistory.moc"
