/*
 * Qt tests that run prepareDataFolders, the error log, the instance lock and settings commits
 * against a throwaway TestContext folder, checking what a start writes, what it refuses and what
 * it leaves untouched. Each test builds its own context, so the tests share no state. Several
 * build a second SettingsStore on the same path and swap it into ctx.settings to act as a later
 * start reading what an earlier one wrote. The private helpers read and write raw bytes so checks
 * compare exact file contents, and folderListing snapshots the whole tree so a refused start can
 * be shown to have made nothing.
 */
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

#include "core/platform.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/wardstart.h"
#include "support/rights.h"
#include "support/testcontext.h"

using namespace velto;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaultsInOrder()
    {
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        for (const char *f : {"DB", "BackUp", "log", "DB/Out"})
            QVERIFY2(QFileInfo(t.path(f)).isDir(), f);
        // The expected string is the context's date in Japanese era form, with year, month and day
        // each padded to two digits (Reiwa year 8 is 2026).
        QCOMPARE(t.ctx.todayEraDate, QStringLiteral("令和08年12月10日"));
        // The journal lists each key the start set, in the order it set them, so this pins both
        // which defaults are seeded and their order.
        QCOMPARE(t.settings->journal(), (QStringList {"Pass/cnt", "Pass/user1", "Option/backup_on_off",
                                                      "Option/backup_off_time", "Option/midashi_on_off"}));

        // What was written is on disk, owner-only, and reads back.
        SettingsStore reread(t.settings->filePath());
        QCOMPARE(reread.value("Pass", "user1"), QStringLiteral("Administrator,2,管理者,Brellowinster"));
        QCOMPARE(reread.value("Option", "midashi_on_off"), QStringLiteral("0"));
        // Masking with group-read and other-read and expecting no bits means neither may read the
        // file; the owner bits are masked out and do not matter here.
        QCOMPARE(QFileInfo(t.settings->filePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(t.prompter.asked.isEmpty());
    }

    void laterStartWritesNothingAndRestoresFolders()
    {
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        // Committing a known value first makes the bytes captured next the exact state the later
        // start must leave alone.
        t.settings->setValue("Pass", "cnt", "1"); // pretend someone edited
        QVERIFY(t.settings->commit());
        const QByteArray before = readAll(t.settings->filePath());
        QDir(t.path("log")).removeRecursively();
        QDir(t.ctx.appDir).mkpath("OldDB"); // merely ends in DB

        // A fresh store on the same path stands for the next start: its empty journal shows it set
        // no key, and the unchanged bytes show the file was not rewritten.
        SettingsStore again(t.settings->filePath());
        t.ctx.settings = &again;
        QVERIFY(prepareDataFolders(t.ctx));
        QVERIFY(again.journal().isEmpty());
        QCOMPARE(readAll(t.settings->filePath()), before);
        // The removed log folder is made again even though no setting is written.
        QVERIFY(QFileInfo(t.path("log")).isDir());
    }

    void unreadableSettingsEndStartUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder in the file's place") << "folder";
        QTest::newRow("not in INI form") << "notIni";
        QTest::newRow("no right to read (chmod 000)") << "mode000";
    }

    // Never a first start: that would drop every account and bring the
    // documented first password back.
    void unreadableSettingsEndStartUntouched()
    {
        QFETCH(QString, kind);
        test::TestContext t;
        const QString path = t.settings->filePath();
        // Only the parent folder is made, so each row can put its own kind of obstacle at the
        // settings path.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray accounts = "[Pass]\ncnt=2\nuser1=Administrator,2,管理者,secret\n";
        QByteArray content;
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "notIni") {
            // An unclosed section header followed by a line with no '=' sign.
            content = "[Pass\ncnt\n";
            writeFile(path, content);
        } else {
            content = accounts;
            writeFile(path, content);
            // An empty permission set is mode 000, so an ordinary process cannot open the file.
            QFile::setPermissions(path, QFile::Permissions());
            QFile probe(path);
            // If the file still opens, the process reads regardless of mode bits, so this row
            // cannot show a refusal and is skipped.
            if (probe.open(QIODevice::ReadOnly))
                VELTO_SKIP_WHERE_RIGHTS_IGNORED(
                    "running with rights that read any file; the folder row covers this case");
        }

        SettingsStore atStart(path);
        t.ctx.settings = &atStart;
        QVERIFY(!prepareDataFolders(t.ctx));
        // The refusal is a single dialog: the fixed text, a '\r', then the path that could not be
        // read.
        QCOMPARE(t.prompter.texts(), QStringList {QStringLiteral("設定ファイルを読み込めません。\r") + path});
        QVERIFY(atStart.journal().isEmpty());
        // Rights are given back so the content check below can read the file and the temporary
        // folder can be removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (kind == "folder")
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readAll(path), content);
    }

    // A file cut to nothing (a crash or a full disk while it was written)
    // where the ward keeps its accounts is damaged, not missing: starting
    // afresh would drop every account and bring the documented password
    // back. A user's own file that keeps no accounts may be empty.
    void emptiedAccountFileEndsStartUntouched_data()
    {
        QTest::addColumn<bool>("sharedFolder");
        QTest::addColumn<QByteArray>("userFile"); // "-": missing
        QTest::addColumn<QByteArray>("wardFile"); // "-": missing; shared folder only
        QTest::addColumn<QString>("refusedFile"); // "user", "ward" or empty: starts
        // A well-formed file with a hashed password, used in rows where the ward's file must be
        // accepted.
        const QByteArray accounts = "[Pass]\ncnt=1\nuser1=nurse1,1,看護師,pbkdf2-sha256$1000$c2FsdA==$aGFzaA==\n"
                                    "[Option]\nbackup_on_off=1\nbackup_off_time=2\nmidashi_on_off=0\n";
        // Without a shared folder the user's file holds the accounts, so a file with nothing
        // readable in it, whether empty, blank-only or sectionless, is refused.
        QTest::newRow("beside the program: 0 bytes") << false << QByteArray() << QByteArray("-") << "user";
        QTest::newRow("beside the program: blank lines")
            << false << QByteArray("\n\r\n  \n") << QByteArray("-") << "user";
        QTest::newRow("beside the program: keys outside any section")
            << false << QByteArray("cnt=1\nuser1=x,2,y,z\n") << QByteArray("-") << "user";
        QTest::newRow("shared folder: ward.ini 0 bytes") << true << QByteArray("-") << QByteArray() << "ward";
        QTest::newRow("shared folder: ward.ini sectionless")
            << true << QByteArray("-") << QByteArray("cnt=1\n") << "ward";
        // With a shared folder the user's file keeps no accounts, so an empty one is allowed while
        // ward.ini is intact or absent.
        QTest::newRow("shared folder: user's file empty") << true << QByteArray() << accounts << "";
        QTest::newRow("shared folder: user's file empty, ward's first start")
            << true << QByteArray() << QByteArray("-") << "";
    }
    void emptiedAccountFileEndsStartUntouched()
    {
        QFETCH(bool, sharedFolder);
        QFETCH(QByteArray, userFile);
        QFETCH(QByteArray, wardFile);
        QFETCH(QString, refusedFile);
        test::TestContext t;
        const QString userPath = t.settings->filePath();
        // ward.ini sits in the root of the data folder, beside DB.
        const QString wardPath = QDir(t.ctx.appDir).filePath("ward.ini");
        QVERIFY(QDir().mkpath(QFileInfo(userPath).absolutePath()));
        // DB is made so that the data folder itself counts as present.
        QVERIFY(QDir(t.ctx.appDir).mkpath("DB"));
        if (userFile != "-")
            writeFile(userPath, userFile);
        if (wardFile != "-")
            writeFile(wardPath, wardFile);

        SettingsStore user(userPath);
        t.ctx.settings = &user;
        std::unique_ptr<FolderStore> shared;
        if (sharedFolder) {
            // A FolderStore over group-shared ward.ini makes the start read the accounts from the
            // ward's file rather than the user's.
            shared = std::make_unique<FolderStore>(
                t.ctx.appDir, QString(), std::make_unique<SettingsStore>(wardPath, SettingsStore::Sharing::Group));
            t.ctx.store = shared.get();
        }
        // Taken before the start so a refused start can be shown to have created or removed
        // nothing anywhere under the folder.
        const QStringList before = folderListing(t.dir.path());
        const bool started = prepareDataFolders(t.ctx);
        if (!refusedFile.isEmpty()) {
            QVERIFY(!started);
            QCOMPARE(t.prompter.texts(), QStringList {QStringLiteral("設定ファイルを読み込めません。\r")
                                                      + (refusedFile == "user" ? userPath : wardPath)});
            QCOMPARE(folderListing(t.dir.path()), before);
            // A file that was never written reads back as empty bytes, because readAll returns
            // nothing when the open fails.
            QCOMPARE(readAll(userPath), userFile == "-" ? QByteArray() : userFile);
            QCOMPARE(readAll(wardPath), wardFile == "-" ? QByteArray() : wardFile);
            return;
        }
        QVERIFY(started);
        QVERIFY(t.prompter.asked.isEmpty());
        QCOMPARE(readAll(userPath), userFile); // the user's own file is left as it was
        if (wardFile == "-")
            QVERIFY(SettingsStore(wardPath).contains("Pass", "user1")); // the ward's first start
        else
            QCOMPARE(readAll(wardPath), wardFile);
    }

    void looseSettingsFileIsClosedAtStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0604") << 0604;
        QTest::newRow("0660") << 0660;
        QTest::newRow("0600 stays") << 0600;
    }

    // A copy restored with loose rights is closed at the next start, not
    // only at the next write.
    void looseSettingsFileIsClosedAtStart()
    {
        QFETCH(int, mode);
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        const QString path = t.settings->filePath();
        const QByteArray before = readAll(path);
        // POSIX chmod sets the row's exact octal bits, including mixes that QFile permission flags
        // would spell less directly.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);

        SettingsStore next(path);
        t.ctx.settings = &next;
        QVERIFY(prepareDataFolders(t.ctx));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // Only owner read and write remain afterwards; for example 0644 masked with 0777 must now
        // be 0600.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // Closing the rights changes the mode only, never the file's bytes.
        QCOMPARE(readAll(path), before);
        // The count written by the first start still reads back, so the file stayed usable.
        QCOMPARE(next.value("Pass", "cnt"), QStringLiteral("1"));
    }

    // Staged files a crash left are no data and go; an interrupted change's
    // staged files are data and are put in place first; other hidden files stay.
    void startCleansStagedFilesAndFinishesChanges()
    {
        test::TestContext t;
        t.makeFolders();
        // Names beginning ".~velto-" stand for staged files; these three have no change log naming
        // them, so they are leftovers.
        writeFile(t.path("DB/.~velto-AbC123"), "torn");
        writeFile(t.path("DB/Out/.~velto-x"), "torn");
        writeFile(t.path("log/.~velto-y"), "torn");
        // Hidden but not staged, so the start must keep it.
        writeFile(t.path("DB/.tanaka_a_b"), "an old hidden record");
        // A change interrupted after its intent: one rename done, one not, a removal pending.
        writeFile(t.path("DB/ROOM.WBD"), "new beds\r\n");
        writeFile(t.path("DB/.~velto-n1"), "new numbers\r\n");
        writeFile(t.path("DB/old_record"), "moved away");
        // The change log lists renames (R, staged name, target) and removals (D); .~velto-b1 is
        // already gone because that rename finished before the crash.
        writeFile(t.path("DB/.~velto-change"),
                  "R\t.~velto-b1\tROOM.WBD\r\nR\t.~velto-n1\tROOM_NO.WBD\r\nD\told_record\r\n");
        QVERIFY(prepareDataFolders(t.ctx));
        const QStringList left = QDir(t.path("DB")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Ordered by name, the dot-prefixed file comes first; the change log, the finished staged
        // file and old_record are all gone.
        QCOMPARE(left, (QStringList {".tanaka_a_b", "ROOM.WBD", "ROOM_NO.WBD"}));
        QVERIFY(QDir(t.path("DB/Out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QDir(t.path("log")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QFile numbers(t.path("DB/ROOM_NO.WBD"));
        QVERIFY(numbers.open(QIODevice::ReadOnly));
        // The content proves ROOM_NO.WBD came from the staged .~velto-n1 and was not made empty.
        QCOMPARE(numbers.readAll(), QByteArray("new numbers\r\n"));
    }

    void folderThatCannotBeMadeEndsStartup()
    {
        test::TestContext t;
        // A plain file named DB means the DB folder cannot be made.
        QFile f(t.path("DB"));
        QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the folder belongs
        f.close();
        QVERIFY(!prepareDataFolders(t.ctx));
        QCOMPARE(t.prompter.asked.size(), 1);
        QCOMPARE(t.prompter.asked.first().text, unexpectedErrorText());
    }

    void errorLogKeepsOnlyLatest()
    {
        test::TestContext t;
        t.makeFolders();
        // Two errors are logged; the log must then hold only the second.
        writeErrorLog(t.ctx, "frmRoom.NewLoad()");
        // A distinct time for the second entry; the expected line shows the hour is written
        // without padding.
        t.clock.set(QDateTime(QDate(2026, 12, 10), QTime(7, 5, 9)));
        writeErrorLog(t.ctx, "bigin.getReg()");
        QStringList lines;
        QString err;
        QVERIFY(textfile::readLines(t.path("log/error.log"), &lines, &err));
        QCOMPARE(lines, (QStringList {"--- ERROR INFORMATION Velto ---", "[DATE] 2026/12/10 7:05:09",
                                      "[FUNC] bigin.getReg()"}));
        // Lines end in CRLF, so the log ends with "\r\n" after the last entry.
        QVERIFY(readAll(t.path("log/error.log")).endsWith("getReg()\r\n"));
        // Each logged error also shows one error dialog.
        QCOMPARE(t.prompter.asked.size(), 2);
        QCOMPARE(t.prompter.asked.at(0).kind, DialogKind::Error);
        QCOMPARE(t.prompter.asked.at(0).text.split('\r').size(), 4);
    }

    void errorLogWithoutFolderIsSilent()
    {
        // With no log folder the error is still shown, but no file or folder is created.
        test::TestContext t; // no "log" folder
        writeErrorLog(t.ctx, "x.y()");
        QCOMPARE(t.prompter.asked.size(), 1);
        QVERIFY(!QFileInfo::exists(t.path("log/error.log")));
    }

    void secondInstanceIsRefusedAndDeadLockBroken()
    {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath("velto.lock");
        {
            // Both locks live in this block and are released when it ends, so the stale-lock check
            // below starts clean.
            platform::InstanceLock first(lockPath);
            QVERIFY(first.acquire());
            platform::InstanceLock second(lockPath);
            QVERIFY(!second.acquire());
        }
        // A lock left by a process that died (kill -9) must not block.
        QFile stale(lockPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // A lock file naming a process that is not running on this same host, as a killed process
        // would leave behind.
        stale.write("999999\nvelto\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        platform::InstanceLock next(lockPath);
        QVERIFY(next.acquire());
    }

    void settingsKeepOldFileWhenWriteFails()
    {
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        const QByteArray before = readAll(t.settings->filePath());
        // A read-only folder refuses the new file; the old one must stay.
        QFile::setPermissions(QFileInfo(t.settings->filePath()).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
        t.settings->setValue("Pass", "cnt", "2");
        QString why;
        const bool ok = t.settings->commit(&why);
        // Rights are restored before any check, so the temporary folder can be removed even if a
        // check fails.
        QFile::setPermissions(QFileInfo(t.settings->filePath()).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A commit that still succeeded means folder rights are not enforced for this process, so
        // the case cannot be tested.
        if (ok)
            VELTO_SKIP_WHERE_RIGHTS_IGNORED("running with rights that ignore folder permissions");
        QVERIFY(!why.isEmpty());
        QCOMPARE(readAll(t.settings->filePath()), before);
    }

private:
    // Every path under dir, folders marked, so that a start that wrote
    // nothing can be told from one that made a folder or a file.
    static QStringList folderListing(const QString &dir)
    {
        QStringList paths;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // A trailing "/" marks folders, so an empty folder made where a file was expected
            // still changes the listing.
            paths << it.filePath() + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
        }
        // Sorting makes the comparison independent of the order the iterator visits entries in.
        paths.sort();
        return paths;
    }
    static QByteArray readAll(const QString &p)
    {
        QFile f(p);
        // The open result is ignored on purpose: a missing or unreadable file yields empty bytes,
        // which the tests compare against.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void writeFile(const QString &p, const QByteArray &bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The whole buffer must be written, or the test fails where it set up its files.
        QCOMPARE(f.write(bytes), bytes.size());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
