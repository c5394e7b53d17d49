/*
 * Tests snapshot listing and deletion against a temporary folder tree from TestContext. Each test
 * builds day folders under BackUp, then calls activateSnapshotList, listSnapshots, deleteSnapshots
 * or removeSnapshot. It then checks the dialogs the prompter recorded, the folders left on disk
 * and the lists returned for the window and the board. The prompter's scripted answers stand for
 * the user's Yes/No replies, so they are set before the call that asks. Data rows cover delete
 * mode, authority and the marked names; other tests cover failed removals, read-only folders, and
 * names or links that lead out of BackUp.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

#include "backup/snapshot.h"
#include "backup/snapshotdelete.h"
#include "store/errorlog.h"
#include "support/rights.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {

// Set as the context's today in makeSnapshots; the rows expect it at the head of the board's date
// list even after its own folder is deleted.
const QString kToday = QStringLiteral("令和08年12月10日");
const QString kDay1 = QStringLiteral("令和08年12月01日");
const QString kDay2 = QStringLiteral("令和08年12月05日");
// A folder name that is no date: activateSnapshotList and listSnapshots list it, but buildDateList
// leaves it out.
const QString kShort = QStringLiteral("old");
// Expected as the first dialog of every deletion of marked snapshots, before anything is removed.
const QString kQuestionMarked = QStringLiteral("バックアップデータを削除します。よろしいですか？");
// Expected as the only dialog of an all-mode deletion that is allowed to ask.
const QString kQuestionAll = QStringLiteral("全てのバックアップデータを削除します。よろしいですか？");
// Shown after a Yes when the marked list is empty; nothing is removed then.
const QString kNoneMarked = QStringLiteral("リストが選択されていません。");

// Creates the parent folders first, so a path deep under BackUp can be written in one call; a
// failed QVERIFY here returns only from put, so the calling test goes on and fails later.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Three day snapshots (today's among them) and one folder with a short name.
void makeSnapshots(TestContext &t)
{
    // The folder tree must exist before today's date and the snapshot files are set up.
    t.makeFolders();
    t.ctx.todayEraDate = kToday;
    for (const QString &d : {kDay1, kDay2, kToday, kShort})
        put(t.path("BackUp/" + d + "/ROOM.WBD"), "layout");
}

} // namespace

class TstSnapshotDelete : public QObject {
    Q_OBJECT

private slots:
    // Only real directories count, and the window's list is expected in ascending name order,
    // which puts the ASCII name before the era dates.
    void listsFoldersByWholeName()
    {
        TestContext t;
        makeSnapshots(t);
        // The link has a date-shaped name and points at a directory, so it would be listed if
        // links were followed.
        QVERIFY(QFile::link(t.dir.path(), t.path("BackUp/令和08年11月30日"))); // a link is no snapshot
        put(t.path("BackUp/stray.txt"), "x");
        const SnapshotListing l = activateSnapshotList(t.ctx);
        QVERIFY(!l.hide);
        QCOMPARE(l.names, (QStringList {"old", kDay1, kDay2, kToday}));
        QVERIFY(t.prompter.asked.isEmpty());
        // The board's date list leaves the link out too, and the short name.
        QCOMPARE(buildDateList(t.ctx), (QStringList {kToday, kDay2, kDay1}));
    }

    // With an empty BackUp the window is hidden and a single message is shown.
    void noSnapshotTellsAndHides()
    {
        TestContext t;
        t.makeFolders();
        const SnapshotListing l = activateSnapshotList(t.ctx);
        QVERIFY(l.hide);
        QCOMPARE(t.prompter.texts(), QStringList {QStringLiteral("バックアップデータはありません。")});
    }

    // Authority 2 is full and 1 restricted; "dialogs" is the prompter's texts in order; an empty
    // "boardDates" means nothing was deleted, and the test reads closeWindow and deleted from
    // that.
    void deleteSnapshots_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("authority");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QStringList>("boardDates");

        const QStringList all {kShort, kDay1, kDay2, kToday};
        const int marked = int(DeleteMode::Marked);
        const int everything = int(DeleteMode::All);
        // Two marked names go, the short one among them; the board's dates come newest first:
        // today, then day 1.
        QTest::newRow("marked, yes") << marked << 2 << QStringList {kDay2, kShort} << true
                                     << QStringList {kQuestionMarked} << QStringList {kDay1, kToday}
                                     << QStringList {kToday, kDay1};
        QTest::newRow("marked, no") << marked << 2 << QStringList {kDay2} << false << QStringList {kQuestionMarked}
                                    << all << QStringList {};
        // Yes is still asked with nothing marked, then the none-marked message follows and every
        // folder stays.
        QTest::newRow("nothing marked") << marked << 2 << QStringList {} << true
                                        << QStringList {kQuestionMarked, kNoneMarked} << all << QStringList {};
        // Deleting today's folder still leaves today at the head of the board's dates.
        QTest::newRow("today's snapshot")
            << marked << 2 << QStringList {kToday} << true << QStringList {kQuestionMarked}
            << QStringList {kShort, kDay1, kDay2}
            << QStringList {kToday, kDay2, kDay1}; // newest first; the short name is no day
        // All mode ignores the marked list and removes every folder, the short one and today's
        // included; only today stays on the board.
        QTest::newRow("all, yes") << everything << 2 << QStringList {kDay1} << true << QStringList {kQuestionAll}
                                  << QStringList {} << QStringList {kToday};
        QTest::newRow("all, no") << everything << 2 << QStringList {} << false << QStringList {kQuestionAll} << all
                                 << QStringList {};
        // Restricted authority gets no question and removes nothing.
        QTest::newRow("restricted") << everything << 1 << QStringList {} << true << QStringList {} << all
                                    << QStringList {};
    }

    void deleteSnapshots()
    {
        QFETCH(int, mode);
        QFETCH(int, authority);
        QFETCH(QStringList, marked);
        QFETCH(bool, answer);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, remaining);
        QFETCH(QStringList, boardDates);

        TestContext t;
        makeSnapshots(t);
        t.ctx.currentAccount.authority = static_cast<Authority>(authority);
        // A single answer is scripted; no row expects more than one Yes/No question.
        t.prompter.answers = {answer};
        // The list as the window would show it, passed in as the names that marks refer to.
        const QStringList listed = listSnapshots(t.ctx);

        const SnapshotDeletion r = velto::deleteSnapshots(t.ctx, DeleteMode(mode), listed, marked);
        QCOMPARE(t.prompter.texts(), dialogs);
        // Only the question's kind is checked: a warning with Yes/No and No as the default.
        if (!dialogs.isEmpty())
            QCOMPARE(t.prompter.asked.first().kind, DialogKind::WarnYesNoDefNo);
        QCOMPARE(listSnapshots(t.ctx), remaining);
        // Every row that deletes something expects a date list, and every other row an empty one,
        // so this flag stands for a finished deletion.
        const bool done = !boardDates.isEmpty();
        QCOMPARE(r.closeWindow, done);
        QCOMPARE(r.deleted, done);
        QCOMPARE(r.boardDates, boardDates);
        // listNames is only compared when something was deleted.
        if (done)
            QCOMPARE(r.listNames, remaining);
    }

    // A snapshot that cannot be removed stops the deletion with an error
    // report; what was deleted before stays deleted and the lists follow
    // the folders. A read-only day folder is no such case: it is put aside
    // whole and its files removed when they can be.
    void failedRemovalIsReported_data()
    {
        QTest::addColumn<bool>("readOnly");
        // kDay2's folder is replaced by a plain file, so day 1 goes first and the deletion stops
        // at day 2.
        QTest::newRow("gone from the list's folder") << false; // a plain file took its name
        QTest::newRow("read-only BackUp") << true;             // nothing can be put aside
    }

    void failedRemovalIsReported()
    {
        QFETCH(bool, readOnly);
        // Root ignores the permission bits, so the read-only case would not fail there.
        if (readOnly && geteuid() == 0)
            VELTO_SKIP_WHERE_RIGHTS_IGNORED("root removes files from a read-only folder");
        TestContext t;
        makeSnapshots(t);
        const QString backUp = t.path("BackUp");
        // The first day the deletion reaches that it cannot remove.
        const QString stuck = t.path("BackUp/" + (readOnly ? kDay1 : kDay2));
        const QStringList listed = listSnapshots(t.ctx);
        if (readOnly) {
            // Read and search only: nothing in BackUp can be renamed or removed, so day 1, the
            // first marked, already fails.
            QVERIFY(QFile::setPermissions(backUp, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            QVERIFY(QDir(stuck).removeRecursively());
            // Leaves a file under day 2's name where a snapshot folder is expected.
            put(stuck, "not a snapshot");
        }
        t.prompter.answers = {true};

        // Marked in this order, so the stuck day is reached before today's folder.
        const SnapshotDeletion r = velto::deleteSnapshots(t.ctx, DeleteMode::Marked, listed, {kDay1, kDay2, kToday});
        // Write permission comes back before any check, so the temporary tree can be cleaned up
        // even when a later comparison fails.
        if (readOnly)
            QFile::setPermissions(backUp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // The question, then the error message; no third dialog.
        QCOMPARE(t.prompter.texts(), (QStringList {kQuestionMarked, unexpectedErrorText()}));
        QFile log(t.path("log/error.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The error log must carry this function tag.
        QVERIFY(log.readAll().contains("[FUNC] frmBack.Delclick()"));
        // Day 1 survives only in the read-only case; in the file case it was removed before the
        // failure.
        QCOMPARE(QFileInfo::exists(t.path("BackUp/" + kDay1)), readOnly);
        QVERIFY(QFileInfo::exists(stuck));
        QVERIFY(QFileInfo(t.path("BackUp/" + kToday)).isDir()); // after the failure nothing more goes
        QVERIFY(r.closeWindow);
        QCOMPARE(r.listNames, listSnapshots(t.ctx));
        // Both lists are recomputed from the folders, not from the marks.
        QCOMPARE(r.boardDates, buildDateList(t.ctx)); // the start-up list's rule
    }

    // A day folder whose files cannot be removed (read-only) still leaves
    // the lists at once: it is put aside whole, and removed at a later start.
    void readOnlyDayStillLeavesTheLists()
    {
        // Root could remove the files anyway, so the put-aside path would not be tested.
        if (geteuid() == 0)
            VELTO_SKIP_WHERE_RIGHTS_IGNORED("root removes files from a read-only folder");
        TestContext t;
        makeSnapshots(t);
        const QString day = t.path("BackUp/" + kDay2);
        // The day folder itself loses write permission, so its files cannot be removed, yet it is
        // expected gone from its own path.
        QVERIFY(QFile::setPermissions(day, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        t.prompter.answers = {true};
        const SnapshotDeletion r = velto::deleteSnapshots(t.ctx, DeleteMode::Marked, listSnapshots(t.ctx), {kDay2});
        // A folder put aside gives no error dialog.
        QCOMPARE(t.prompter.texts(), QStringList {kQuestionMarked});
        QVERIFY(!QFileInfo::exists(day));
        QVERIFY(!r.listNames.contains(kDay2));
        QVERIFY(!listSnapshots(t.ctx).contains(kDay2));
        // What is left of it stays out of sight until it can go.
        for (const QString &aside : QDir(t.path("BackUp")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::setPermissions(t.path("BackUp/" + aside),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Each row names something removeSnapshot must refuse: empty, dot, parent, a path leading out,
    // a link to DB and a missing folder.
    void removalStaysInsideBackUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("parent") << "..";
        QTest::newRow("path out") << "../DB";
        QTest::newRow("link out") << "linked";
        QTest::newRow("missing") << "nosuch";
    }

    void removalStaysInsideBackUp()
    {
        QFETCH(QString, name);
        TestContext t;
        t.makeFolders();
        put(t.path("DB/ROOM.WBD"), "live");
        // The link sits inside BackUp and points at the live DB folder.
        QVERIFY(QFile::link(t.path("DB"), t.path("BackUp/linked")));
        QString error;
        // Every row must fail; the error text is not checked.
        QVERIFY(!removeSnapshot(t.ctx, name, &error));
        // The live file survives and BackUp itself is not removed.
        QVERIFY(QFileInfo::exists(t.path("DB/ROOM.WBD")));
        QVERIFY(QFileInfo(t.path("BackUp")).isDir());
    }

    // A snapshot holding a file link, a directory link and a real subfolder must go whole, with
    // the links removed as links.
    void linksInsideSnapshotAreNotFollowed()
    {
        TestContext t;
        makeSnapshots(t);
        put(t.path("DB/ROOM.WBD"), "live");
        QVERIFY(QFile::link(t.path("DB/ROOM.WBD"), t.path("BackUp/" + kDay1 + "/file-link")));
        QVERIFY(QFile::link(t.path("DB"), t.path("BackUp/" + kDay1 + "/dir-link")));
        put(t.path("BackUp/" + kDay1 + "/sub/x"), "x");
        QString error;
        QVERIFY2(removeSnapshot(t.ctx, kDay1, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(t.path("BackUp/" + kDay1)));
        // DB still holds exactly its one file, so neither link was followed.
        QCOMPARE(QDir(t.path("DB")).entryList(QDir::Files), QStringList {"ROOM.WBD"});
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TstSnapshotDelete)
#include "tst_snapshotdelete.moc"
