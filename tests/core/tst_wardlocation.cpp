// Where the ward's data is: beside the program, or the folder the settings
// name, which is checked and never created.
#include <QtTest>

#include "core/settingsstore.h"
#include "core/wardlocation.h"
#include "support/rights.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;

// Data-driven test of locateWard and readWardDefaults. It builds a fresh temporary tree for each
// row, so one row's folders, files or permissions never reach the next.
class TestWardLocation : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the user's key, the system default, the expected folder, the expected named
    // flag and the expected error. The "-" sign and the %T and %P placeholders are resolved in
    // locate.
    void locate_data()
    {
        QTest::addColumn<QString>("user");   // the user's [Ward] folder= ("-": absent)
        QTest::addColumn<QString>("system"); // the system-wide one ("-": no file)
        QTest::addColumn<QString>("folder"); // expected data folder ("" when refused)
        // Expected WardLocation::named. The rows expect true whenever a non-empty folder came from
        // the user key or the system default, and false when the program's own folder is used.
        QTest::addColumn<bool>("named");
        // Expected message, empty on success. Messages join their lines with \r, and the path
        // named in them is the one that failed the check.
        QTest::addColumn<QString>("error");
        // %T: the test's folder; %P: the program's folder.
        QTest::newRow("absent: beside the program") << "-"
                                                    << "-"
                                                    << "%P" << false << "";
        // An empty key is written to the settings but still falls back like an absent one.
        QTest::newRow("empty: beside the program") << ""
                                                   << "-"
                                                   << "%P" << false << "";
        QTest::newRow("absolute") << "%T/ward"
                                  << "-"
                                  << "%T/ward" << true << "";
        // The double slash and trailing slash must come back cleaned, as %T/ward.
        QTest::newRow("absolute, untidy") << "%T//ward/"
                                          << "-"
                                          << "%T/ward" << true << "";
        // The relative path is refused before any lookup, and the error quotes it exactly as
        // written, with nothing filled in.
        QTest::newRow("relative") << "ward"
                                  << "-"
                                  << "" << true << "データフォルダは絶対パスで指定してください。\rward";
        QTest::newRow("missing folder") << "%T/share"
                                        << "-"
                                        << "" << true << "データフォルダが見つかりません。\r%T/share";
        // The folder exists but has no DB subfolder, and the error names %T/empty/DB. So a folder
        // only counts as found when DB exists inside it.
        QTest::newRow("folder without its DB (a mount point)")
            << "%T/empty"
            << "-"
            << "" << true << "データフォルダが見つかりません。\r%T/empty/DB";
        // %T/file is the plain file that locate creates with QFile.
        QTest::newRow("a file in its place")
            << "%T/file"
            << "-"
            << "" << true << "データフォルダの場所にフォルダ以外のものがあります。\r%T/file";
        // The locked folder is readable but not writable by its owner, so this message has a third
        // line.
        QTest::newRow("not writable") << "%T/locked"
                                      << "-"
                                      << "" << true
                                      << "データフォルダに書き込む権限がありません。\r%T/locked\r"
                                         "管理者に velto グループへの追加を依頼してください。";
        // With no user key, the system file's folder= is used and counts as named.
        QTest::newRow("system default") << "-"
                                        << "%T/ward"
                                        << "%T/ward" << true << "";
        QTest::newRow("system default, user's key wins") << "%T/other"
                                                         << "%T/ward"
                                                         << "%T/other" << true << "";
        // An empty user key still overrides the system default and falls back to the program
        // folder.
        QTest::newRow("system default, user's empty key wins") << ""
                                                               << "%T/ward"
                                                               << "%P" << false << "";
        // A missing system default is reported the same way as a missing user folder.
        QTest::newRow("system default missing") << "-"
                                                << "%T/share"
                                                << "" << true << "データフォルダが見つかりません。\r%T/share";
    }
    void locate()
    {
        QFETCH(QString, user);
        QFETCH(QString, system);
        QFETCH(QString, folder);
        QFETCH(bool, named);
        QFETCH(QString, error);
        // Root ignores permission bits, so the locked folder would be writable and this row could
        // not fail as expected.
        if (QByteArray(QTest::currentDataTag()) == "not writable" && ::geteuid() == 0)
            VELTO_SKIP_WHERE_RIGHTS_IGNORED("root writes in any folder");
        // QTemporaryDir removes the whole tree when locate returns.
        QTemporaryDir t;
        const QString program = t.filePath("program");
        // ward and other get DB subfolders so they pass as data folders. program is created so %P
        // is an existing folder.
        QVERIFY(QDir().mkpath(t.filePath("ward/DB")) && QDir().mkpath(t.filePath("other/DB"))
                && QDir().mkpath(program));
        QVERIFY(QDir().mkpath(t.filePath("empty")));
        QVERIFY(QDir().mkpath(t.filePath("locked")));
        // Only the owner's read and execute bits stay set, which makes the folder unwritable. The
        // write bit is given back at the end of locate.
        QVERIFY(QFile::setPermissions(t.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        // Opening for writing creates the empty file that the "a file in its place" row points at.
        QFile file(t.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // fill takes its argument by value so replace works on a copy. For example, "%T//ward/"
        // becomes "<temp path>//ward/".
        const auto fill = [&](QString s) { return s.replace("%T", t.path()).replace("%P", program); };

        SettingsStore settings(t.filePath("Quolmar.ini"));
        // "-" leaves the key unset, while "" writes an empty value, so the two "empty" rows
        // differ.
        if (user != "-")
            settings.setValue(wardkey::Section, wardkey::Folder, fill(user));
        QMap<QString, QString> defaults;
        if (system != "-") {
            // The system file is written with CRLF line ends and a leading comment line, the form
            // readWardDefaults must accept.
            const QString etc = t.filePath("velto.ini");
            QFile f(etc);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("; the ward's shared folder\r\n[Ward]\r\nfolder=" + fill(system).toUtf8() + "\r\n");
            f.close();
            QString message;
            QVERIFY2(readWardDefaults(etc, &defaults, &message), qPrintable(message));
        }
        // locateWard gets both levels at once: the user's settings, the system defaults map and
        // the program folder.
        const WardLocation w = locateWard(settings, defaults, program);
        QCOMPARE(w.error, fill(error));
        // The folder is compared only when no error is expected, because refused rows expect an
        // empty folder.
        if (error.isEmpty())
            QCOMPARE(w.dataFolder, fill(folder));
        QCOMPARE(w.named, named);
        // Nothing is created on the way.
        QVERIFY(!QFileInfo::exists(t.filePath("share")));
        // The DB-less folder must still be empty afterwards, so locating never creates DB.
        QCOMPARE(QDir(t.filePath("empty")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The write bit is restored once the checks have passed.
        QFile::setPermissions(t.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The system-wide file is only read: its rights stay as the package set
    // them, and one that cannot be read ends the start with its name.
    void systemDefaultsAreReadOnly()
    {
        QTemporaryDir t;
        const QString etc = t.filePath("velto.ini");
        QFile f(etc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Besides [Ward], the file holds a [Pass] section. The database value contains spaces and
        // an '=', and must come through whole.
        f.write("[Ward]\r\nfolder=/var/lib/velto\r\ndatabase=host=db1 dbname=ward\r\n[Pass]\r\ncnt=9\r\n");
        f.close();
        // The file gets read and write for the owner and read for group and others.
        QVERIFY(QFile::setPermissions(etc, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QMap<QString, QString> defaults;
        QString message;
        QVERIFY(readWardDefaults(etc, &defaults, &message));
        QCOMPARE(defaults,
                 (QMap<QString, QString> {{"folder", "/var/lib/velto"}, {"database", "host=db1 dbname=ward"}}));
        // The group and other read bits are still set after the read.
        QCOMPARE(QFile::permissions(etc) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);

        // A file that does not exist is not an error. The check after it shows the map filled
        // earlier comes back empty.
        QVERIFY(readWardDefaults(t.filePath("none.ini"), &defaults, &message));
        QVERIFY(defaults.isEmpty());
        // A folder in the file's place makes the read fail, and the message must name that path.
        QVERIFY(QDir().mkpath(t.filePath("folder.ini")));
        QVERIFY(!readWardDefaults(t.filePath("folder.ini"), &defaults, &message));
        QVERIFY2(message.contains(t.filePath("folder.ini")), qPrintable(message));
    }
};

// The test needs no GUI, only QCoreApplication.
QTEST_GUILESS_MAIN(TestWardLocation)
#include "tst_wardlocation.moc"
