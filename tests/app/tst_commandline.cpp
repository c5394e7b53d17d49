// The built program's command line, run as a process of its own: what it
// refuses, and what velto --check prints and leaves untouched.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../store/scratchdatabase.h"
#include "support/files.h"

using namespace velto;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// Without any display: a start that reached the window system would fail
// instead of answering.
ProgramRun runProgram(const QStringList &args, const QString &configDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("VELTO_PROGRAM"), args);
    ProgramRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFileInfo(qEnvironmentVariable("VELTO_PROGRAM")).isExecutable(), "VELTO_PROGRAM"); }

    // A command line that cannot be carried out whole is refused with the
    // usage, before anything is opened: never one action done and the other
    // dropped, never the board for a mistyped option.
    void refusedWithTheUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("why");
        QTest::newRow("check and import") << QStringList {"--check", "--import-folder", "%T/ward"}
                                          << "one action at a time: --check, --import-folder";
        QTest::newRow("import and export") << QStringList {"--import-folder", "%T/a", "--export-folder", "%T/b"}
                                           << "one action at a time: --import-folder, --export-folder";
        QTest::newRow("check twice") << QStringList {"--check", "--check"} << "one action at a time: --check, --check";
        QTest::newRow("a stray word") << QStringList {"ward"} << "unexpected argument ward";
        QTest::newRow("a stray word after an action")
            << QStringList {"--export-folder", "%T/b", "%T/c"} << "unexpected argument %T/c";
    }
    void refusedWithTheUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, why);
        QTemporaryDir config, work;
        for (QString &arg : args)
            arg.replace("%T", work.path());
        why.replace("%T", work.path());
        const QString usage = runProgram({QStringLiteral("--help")}, config.path()).out;
        QVERIFY(usage.startsWith(QStringLiteral("Usage: velto")));
        const ProgramRun run = runProgram(args, config.path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("velto: ") + why + QStringLiteral("\n\n") + usage);
        QCOMPARE(test::filesUnder(config.path()), QStringList());
        QCOMPARE(test::filesUnder(work.path()), QStringList());
    }

    // --check on the database store, run again and again: the database's
    // password never printed, and no notice of the server's on the way.
    void checkOnTheDatabasePrintsNoPasswordNorNotice()
    {
        test::ScratchDatabase s;
        QVERIFY(s.ok());
        QTemporaryDir config;
        const QString database = s.connectionString() + QStringLiteral(" password='top secret'");
        writeFile(config.filePath("Quolmar.ini"), "[Ward]\ndatabase=\"" + database.toUtf8() + "\"\n");
        for (int run = 1; run <= 2; ++run) {
            const ProgramRun check = runProgram({QStringLiteral("--check")}, config.path());
            QVERIFY2(check.exitCode == 0, qPrintable(check.err));
            QVERIFY2(!check.out.contains("secret") && !check.err.contains("secret"), qPrintable(check.out));
            QVERIFY2(check.out.contains(QStringLiteral("password=****")), qPrintable(check.out));
            QVERIFY2(!check.err.contains("NOTICE"), qPrintable(check.err));
            QCOMPARE(check.err, QString());
        }
    }

    // A ward.ini cut to nothing is damaged, not a first start: --check ends
    // naming it, and the file stays as it is (no built-in account seeded).
    void emptiedWardFileIsRefused()
    {
        QTemporaryDir config, ward;
        QVERIFY(QDir(ward.path()).mkpath("DB"));
        writeFile(ward.filePath("ward.ini"), QByteArray());
        writeFile(config.filePath("Quolmar.ini"), "[Ward]\nfolder=" + QFile::encodeName(ward.path()) + "\n");
        const QStringList before = test::filesUnder(ward.path());
        const ProgramRun check = runProgram({QStringLiteral("--check")}, config.path());
        QCOMPARE(check.exitCode, 1);
        QCOMPARE(check.err, QStringLiteral("設定ファイルを読み込めません。\n") + ward.filePath("ward.ini") + "\n");
        QCOMPARE(test::readBytes(ward.filePath("ward.ini")), QByteArray());
        QCOMPARE(test::filesUnder(ward.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
