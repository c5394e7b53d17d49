// The intent a crash leaves is a file anyone who may write the ward's folder
// may write. A start carries out only the steps a change of the ward could
// have written; any other intent refuses the start, naming the file, with
// nothing inside or outside the ward touched.
#include <QDirIterator>
#include <QtTest>

#include "core/history.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "store/folder/folderchange.h"
#include "store/wardstart.h"
#include "support/testcontext.h"

using namespace velto;

namespace {

const QByteArray Event = "id-1\t2026/12/10 09:00:00\tnurse1\t山田\t入院\t201\t1\t佐藤\t\r\n";
const QByteArray StagedLine = "id-2\t2026/12/10 09:30:00\tnurse1\t山田\t退院（保存）\t201\t1\t佐藤\t\r\n";

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Everything under folder, links as links: the path of each entry and what
// it holds (a file's bytes, a link's target, or that it is a folder).
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (fi.isSymLink())
            all.insert(name, "link to " + QFile::encodeName(fi.symLinkTarget()));
        else if (fi.isDir())
            all.insert(name, "folder");
        else
            all.insert(name, readAll(path));
    }
    return all;
}

// A ward at its start, the steps of a change a crash interrupted staged in
// it, and beside it another account's files that no step may reach.
struct Ward {
    test::TestContext t;
    QString outside = t.dir.filePath(QStringLiteral("home"));
    Ward()
    {
        t.makeFolders();
        put(t.path("DB/ROOM.WBD"), "beds\r\n");
        put(t.path("DB/rec"), "a record");
        put(t.path("DB/Out/kept"), "a kept record");
        put(t.path("DB/.~velto-s1"), "staged\r\n");
        put(t.path("DB/.~velto-a1"), StagedLine);
        put(t.path("log/history.WBD"), Event);
        put(t.path("BackUp/day/ROOM.WBD"), "a snapshot\r\n");
        // The last line has no line end: an append there would cut it.
        put(outside + "/.bashrc", "alias ls='ls --color'\nexport PATH=/bin");
        put(outside + "/history.WBD", "not the ward's\nlast");
        put(outside + "/folder/x", "x");
    }
    // Places: $OUT the other account's folder.
    QByteArray intent(QString steps) const
    {
        return steps.replace(QStringLiteral("$OUT"), outside).toUtf8().replace("\n", "\r\n") + "\r\n";
    }
};

} // namespace

class TestChangeIntent : public QObject {
    Q_OBJECT

private slots:
    void hostileIntentRefusesTheStart_data()
    {
        QTest::addColumn<QString>("intentFolder"); // where the intent is found
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("link"); // "name=target": a link put in place of a folder or file

        QTest::newRow("D, an absolute path") << "DB"
                                             << "D\t$OUT/.bashrc"
                                             << "";
        QTest::newRow("D, out through ..") << "DB"
                                           << "D\t../../home/.bashrc"
                                           << "";
        QTest::newRow("D, out through Out/..") << "DB"
                                               << "D\tOut/../../../home/.bashrc"
                                               << "";
        QTest::newRow("D, the history beside DB") << "DB"
                                                  << "D\t../log/history.WBD"
                                                  << "";
        QTest::newRow("D, through a linked Out") << "DB"
                                                 << "D\tOut/.bashrc"
                                                 << "DB/Out=$OUT";
        QTest::newRow("R, an absolute target") << "DB"
                                               << "R\t.~velto-s1\t$OUT/.bashrc"
                                               << "";
        QTest::newRow("R, a target out through ..") << "DB"
                                                    << "R\t.~velto-s1\t../../home/.bashrc"
                                                    << "";
        QTest::newRow("R, through a linked Out") << "DB"
                                                 << "R\t.~velto-s1\tOut/.bashrc"
                                                 << "DB/Out=$OUT";
        QTest::newRow("R, a staged name from outside") << "DB"
                                                       << "R\t../../home/.bashrc\tstolen"
                                                       << "";
        QTest::newRow("R, out of Ward through ..") << "DB"
                                                   << "R\t.~velto-s1\t../Ward/../../home/.bashrc"
                                                   << "";
        QTest::newRow("R, into a folder within Ward") << "DB"
                                                      << "R\t.~velto-s1\t../Ward/sub/BEDS.WBD"
                                                      << "";
        QTest::newRow("R, through a linked Ward") << "DB"
                                                  << "R\t.~velto-s1\t../Ward/BEDS.WBD"
                                                  << "Ward=$OUT";
        QTest::newRow("D, through a linked Ward") << "DB"
                                                  << "D\t../Ward/BEDS.WBD"
                                                  << "Ward=$OUT";
        QTest::newRow("R, a foreign staged name") << "DB"
                                                  << "R\trec\tROOM.WBD"
                                                  << "";
        QTest::newRow("R, the intent as staged file") << "DB"
                                                      << "R\t.~velto-change\tROOM.WBD"
                                                      << "";
        QTest::newRow("R, a staged link elsewhere") << "DB"
                                                    << "R\t.~velto-l1\tstolen"
                                                    << "DB/.~velto-l1=$OUT/.bashrc";
        QTest::newRow("A, an absolute journal") << "DB"
                                                << "A\t.~velto-a1\t$OUT/.bashrc\tid-2"
                                                << "";
        QTest::newRow("A, a journal out through ..") << "DB"
                                                     << "A\t.~velto-a1\t../../home/.bashrc\tid-2"
                                                     << "";
        QTest::newRow("A, a journal elsewhere in the ward") << "DB"
                                                            << "A\t.~velto-a1\t../log/error.log\tid-2"
                                                            << "";
        QTest::newRow("A, through a linked log") << "DB"
                                                 << "A\t.~velto-a1\t../log/history.WBD\tid-2"
                                                 << "log=$OUT";
        QTest::newRow("A, the journal a link") << "DB"
                                               << "A\t.~velto-a1\t../log/history.WBD\tid-2"
                                               << "log/history.WBD=$OUT/.bashrc";
        QTest::newRow("A, a foreign staged name") << "DB"
                                                  << "A\t../../home/.bashrc\t../log/history.WBD\tid-2"
                                                  << "";
        QTest::newRow("A, a staged line of another id") << "DB"
                                                        << "A\t.~velto-a1\t../log/history.WBD\tid-9"
                                                        << "";
        QTest::newRow("M, an absolute folder") << "DB"
                                               << "M\t$OUT/folder\t../BackUp/.removing-day"
                                               << "";
        QTest::newRow("M, the DB folder itself") << "DB"
                                                 << "M\t../DB\t../BackUp/.removing-DB"
                                                 << "";
        QTest::newRow("M, out through ..") << "DB"
                                           << "M\t../BackUp/../../home\t../BackUp/.removing-day"
                                           << "";
        QTest::newRow("M, put aside elsewhere") << "DB"
                                                << "M\t../BackUp/day\t../../home/day"
                                                << "";
        QTest::newRow("M, a linked snapshot") << "DB"
                                              << "M\t../BackUp/linked\t../BackUp/.removing-linked"
                                              << "BackUp/linked=$OUT/folder";
        QTest::newRow("M, through a linked BackUp") << "DB"
                                                    << "M\t../BackUp/folder\t../BackUp/.removing-folder"
                                                    << "BackUp=$OUT";
        QTest::newRow("a step of no kind") << "DB"
                                           << "X\t$OUT/.bashrc"
                                           << "";
        QTest::newRow("a true step, then a hostile one") << "DB"
                                                         << "R\t.~velto-s1\tROOM.WBD\nD\t$OUT/.bashrc"
                                                         << "";
        QTest::newRow("an intent in log") << "log"
                                          << "R\t.~velto-s1\terror.log"
                                          << "";
        QTest::newRow("an intent in DB/Out") << "DB/Out"
                                             << "D\tkept"
                                             << "";
    }
    void hostileIntentRefusesTheStart()
    {
        QFETCH(QString, intentFolder);
        QFETCH(QString, steps);
        QFETCH(QString, link);
        Ward w;
        if (!link.isEmpty()) {
            const QString name = w.t.path(link.section(QLatin1Char('='), 0, 0));
            const QString target = link.section(QLatin1Char('='), 1).replace(QStringLiteral("$OUT"), w.outside);
            if (QFileInfo(name).isDir())
                QVERIFY(QDir(name).removeRecursively());
            else
                QFile::remove(name);
            QVERIFY(QFile::link(target, name));
        }
        const QString intent = w.t.path(intentFolder + "/.~velto-change");
        put(intent, w.intent(steps));
        const auto before = tree(w.t.dir.path());

        QVERIFY(!prepareDataFolders(w.t.ctx));
        QCOMPARE(w.t.prompter.texts(), QStringList {folderchange::changeIntentRefusedText(intent)});
        QCOMPARE(tree(w.t.dir.path()), before);
    }

    void refusalSaysWhatToDo()
    {
        QCOMPARE(folderchange::changeIntentRefusedText(QStringLiteral("/ward/DB/.~velto-change")),
                 QStringLiteral("変更の記録ファイルが不正なため、起動できません。\r/ward/DB/.~velto-change\r"
                                "管理者にこのファイルの確認と削除を依頼してください。"));
    }

    // Every kind of step a change of the ward writes, completed at the start.
    void trueIntentIsCompletedAtTheStart()
    {
        Ward w;
        put(w.t.path("DB/.~velto-o1"), "kept now");
        put(w.t.path("DB/.~velto-w1"), "facts\r\n");
        QVERIFY(QDir().mkpath(w.t.path("Ward")));
        put(w.t.path("DB/.~velto-change"), w.intent("R\t.~velto-s1\tROOM.WBD\nR\t.~velto-o1\tOut/rec\n"
                                                    "R\t.~velto-w1\t../Ward/BEDS.WBD\n"
                                                    "A\t.~velto-a1\t../log/history.WBD\tid-2\n"
                                                    "M\t../BackUp/day\t../BackUp/.removing-day\nD\trec"));
        const auto outside = tree(w.outside);
        QVERIFY(prepareDataFolders(w.t.ctx));
        QVERIFY(w.t.prompter.asked.isEmpty());
        QCOMPARE(readAll(w.t.path("DB/ROOM.WBD")), QByteArray("staged\r\n"));
        QCOMPARE(readAll(w.t.path("DB/Out/rec")), QByteArray("kept now"));
        QCOMPARE(readAll(w.t.path("Ward/BEDS.WBD")), QByteArray("facts\r\n"));
        QVERIFY(!QFileInfo::exists(w.t.path("DB/rec")));
        QCOMPARE(readAll(w.t.path("log/history.WBD")), Event + StagedLine);
        QVERIFY(!QFileInfo::exists(w.t.path("BackUp/day")));
        QCOMPARE(QDir(w.t.path("DB")).entryList({".~velto-*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(tree(w.outside), outside);
    }

    // A history kept with other line ends loses at most a last line without
    // any line end at the start, never the lines before it.
    void startCutsOnlyATornHistoryLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray lf = "a\tone\nb\ttwo\n", cr = "a\tone\rb\ttwo\r", crlf = "a\tone\r\nb\ttwo\r\n";
        QTest::newRow("LF, whole") << lf << lf;
        QTest::newRow("CR, whole") << cr << cr;
        QTest::newRow("CR LF, whole") << crlf << crlf;
        QTest::newRow("mixed, whole") << QByteArray("a\r\nb\nc\r") << QByteArray("a\r\nb\nc\r");
        QTest::newRow("LF, a torn line") << lf + "c\tha" << lf;
        QTest::newRow("CR, a torn line") << cr + "c\tha" << cr;
        QTest::newRow("CR LF, a line without its LF") << crlf + "c\tthree\r" << crlf;
        QTest::newRow("one line, no line end") << QByteArray("torn") << QByteArray();
        QTest::newRow("LF over 64 KB, a torn line")
            << QByteArray(70000, 'x') + "\n" + lf + "c\tha" << QByteArray(70000, 'x') + "\n" + lf;
    }
    void startCutsOnlyATornHistoryLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        Ward w;
        put(w.t.path(HistoryFile), before);
        QVERIFY(prepareDataFolders(w.t.ctx));
        QCOMPARE(readAll(w.t.path(HistoryFile)), after);
    }

    // A history reached through a link is never cut at the start.
    void linkedHistoryIsNotCut()
    {
        Ward w;
        QVERIFY(QFile::remove(w.t.path(HistoryFile)));
        QVERIFY(QFile::link(w.outside + "/.bashrc", w.t.path(HistoryFile)));
        QVERIFY(prepareDataFolders(w.t.ctx));
        QCOMPARE(readAll(w.outside + "/.bashrc"), QByteArray("alias ls='ls --color'\nexport PATH=/bin"));
    }
};

QTEST_GUILESS_MAIN(TestChangeIntent)
#include "tst_changeintent.moc"
