/*
 * Checks what setUpApplication leaves on the running QApplication, and how the built program
 * answers its command line. initTestCase calls setUpApplication on qApp once, so every in-process
 * slot sees the same translations, locale, name and window icon. The button and message box slots
 * build real widgets and read back their texts and geometry. The command-line slots instead start
 * the program named by VELTO_PROGRAM as a separate process through runProgram and compare its exit
 * code, stdout and stderr.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

#include "app/applicationsetup.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/wardstore.h"
#include "support/files.h"
#include "ui/messageboxprompter.h"

using namespace velto;

namespace {

// Result of one run; exitCode stays -1, and out and err stay empty, when the process did not
// finish within the wait or did not exit normally.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// The built program, run without any display: a start that reached the
// window system would fail instead of answering.
ProgramRun runProgram(const QStringList &args, const QString &configDir)
{
    // Starts from the caller's environment and takes away only the display variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Points the settings lookup at the test's own folder, so a run never touches the user's
    // settings; helpNamesOptionsAndSettings expects the settings file to be named under this
    // folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    QProcess process;
    process.setProcessEnvironment(env);
    // The program path comes only from VELTO_PROGRAM; if that cannot be started, waitForFinished
    // returns false and the run keeps exitCode -1.
    process.start(qEnvironmentVariable("VELTO_PROGRAM"), args);
    ProgramRun run;
    // Waits up to 30 seconds; a timeout or a crash returns before any output is read.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Output is read only after the process has ended, so both streams are complete; each is
    // decoded as UTF-8.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// What main() sets up before the first window: Qt's own buttons in Japanese,
// the compiled-in icons, the program's name and locale.
class TestApplicationSetup : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot; all later checks read the state this call leaves on the
    // application object.
    void initTestCase() { setUpApplication(*qApp); }

    void standardButtonsSpeakJapanese_data()
    {
        // The button is stored as int and cast back to QDialogButtonBox::StandardButton in the
        // test body.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("はい");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("いいえ");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("キャンセル");
    }
    void standardButtonsSpeakJapanese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The box holds all three buttons, so each row finds its own.
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        // After '&' is removed only the first text.size() characters are compared, so a mnemonic
        // suffix is ignored: "はい(&Y)" becomes "はい(Y)", and its first two characters must be "はい".
        const QPushButton *b = box.button(QDialogButtonBox::StandardButton(button));
        QVERIFY(b);
        // The translation carries a mnemonic: "はい(&Y)".
        QCOMPARE(b->text().remove('&').left(text.size()), text);
    }

    void messageBoxesSpeakJapanese()
    {
        // The box the program's prompter builds; 2 and 3 are the lengths of "はい" and "いいえ", so any
        // mnemonic suffix after them is ignored.
        std::unique_ptr<QMessageBox> box(MessageBoxPrompter::build(DialogKind::WarnYesNo, "?"));
        box->show();
        QCOMPARE(box->button(QMessageBox::Yes)->text().remove('&').left(2), QStringLiteral("はい"));
        QCOMPARE(box->button(QMessageBox::No)->text().remove('&').left(3), QStringLiteral("いいえ"));
    }

    // Every icon the program's resource file lists is compiled in and loads.
    // A message wraps only where its text breaks its lines: each line is
    // drawn whole on one line of the box, never cut inside a word.
    void messageLinesStayWhole_data()
    {
        // Each row is a message the program really shows, with its line breaks written as '\r'.
        QTest::addColumn<QString>("text");
        QTest::newRow("the unexpected error") << unexpectedErrorText();
        QTest::newRow("a file not written") << storetext::FileNotWritten.arg(
            textfile::notWrittenText(QStringLiteral("/var/lib/velto/log/history.WBD")));
        QTest::newRow("server outcome unknown") << storetext::OutcomeUnknown;
    }
    void messageLinesStayWhole()
    {
        QFETCH(QString, text);
        std::unique_ptr<QMessageBox> box(MessageBoxPrompter::build(DialogKind::Error, text));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // qt_msgbox_label is the object name QMessageBox gives to its text label.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        // The label's text is split on '\n' while the count comes from the '\r' characters in the
        // source text, so each '\r' must become exactly one line break: a text with two '\r' must
        // give three lines.
        QCOMPARE(lines.size(), text.count(QLatin1Char('\r')) + 1);
        // Every line, measured in the label's font, must fit the label's content width; a wider
        // line would have been wrapped inside a word.
        const QFontMetrics metrics(label->font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1: %2 px in %3 px")
                                    .arg(line)
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(label->contentsRect().width())));
        // So the label is as high as its lines, no more.
        QVERIFY(label->height() < metrics.lineSpacing() * (lines.size() + 1) + 2 * label->margin() + 4);
    }

    void iconsAreCompiledIn()
    {
        // The list is read from the source tree named by VELTO_SOURCE_DIR, so an entry listed
        // there that fails to load from the compiled resources fails here.
        QFile qrc(qEnvironmentVariable("VELTO_SOURCE_DIR") + "/resources/velto.qrc");
        QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(qrc.fileName()));
        QStringList paths;
        for (QXmlStreamReader xml(&qrc); !xml.atEnd();)
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file"))
                paths << QStringLiteral(":/") + xml.readElementText();
        // More than one path guards against a parse that found nothing.
        QVERIFY(paths.size() > 1);
        for (const QString &path : paths)
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }

    // velto --help: every option and where the settings are, on stdout; it
    // neither needs a display nor makes a settings file.
    void helpNamesOptionsAndSettings()
    {
        // Checked first, so a wrong program path fails under its variable's name rather than as an
        // exit code of -1.
        QVERIFY2(QFileInfo(qEnvironmentVariable("VELTO_PROGRAM")).isExecutable(), "VELTO_PROGRAM");
        QTemporaryDir config;
        const ProgramRun run = runProgram({QStringLiteral("--help")}, config.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: velto [OPTION]\n")), qPrintable(run.out));
        for (const QString &item : {QStringLiteral("\n  --help "), QStringLiteral("\n  --version "),
                                    QStringLiteral("\n  --import-folder DIR "),
                                    QStringLiteral("\n  --export-folder DIR "), QStringLiteral("\n  --check "),
                                    QStringLiteral("\n  [Ward] folder="), QStringLiteral("\n  [Ward] database="),
                                    QStringLiteral("\nSettings file: %1/Quolmar.ini\n").arg(config.path())})
            QVERIFY2(run.out.contains(item), qPrintable(item));
        // --help names the settings file but must not create it or anything else under the folder.
        QCOMPARE(test::filesUnder(config.path()), QStringList());
    }

    // The other answers given before any window: the version, and an unknown
    // option refused with the usage on stderr, wherever it stands.
    void commandLineAnswers_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("usageFollows");
        // VELTO_VERSION is joined into the literal at compile time, so the expected line follows
        // the built version.
        QTest::newRow("version") << QStringList {"--version"} << 0 << QStringLiteral("velto " VELTO_VERSION "\n")
                                 << QString() << false;
        const QString unknown = QStringLiteral("velto: unknown option --frobnicate\n\n");
        // An unknown option exits with 2, writes its error line and a blank line to stderr, and
        // usageFollows makes the body append the --help text.
        QTest::newRow("unknown option") << QStringList {"--frobnicate"} << 2 << QString() << unknown << true;
        QTest::newRow("unknown beside --help")
            << QStringList {"--help", "--frobnicate"} << 2 << QString() << unknown << true;
        QTest::newRow("unknown after a folder")
            << QStringList {"--export-folder", "ward", "--frobnicate"} << 2 << QString() << unknown << true;
    }
    void commandLineAnswers()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, usageFollows);
        QTemporaryDir config;
        // The usage expected on stderr is taken from a --help run of the same program rather than
        // written out again.
        const QString usage = runProgram({QStringLiteral("--help")}, config.path()).out;
        QVERIFY(!usage.isEmpty());
        const ProgramRun run = runProgram(args, config.path());
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, usageFollows ? err + usage : err);
    }

    void namesTheProgramWithItsIcon()
    {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Velto"));
        QVERIFY(!QApplication::windowIcon().isNull());
        // The icons are compared as 32-pixel images, because QIcon objects cannot be compared
        // directly.
        QCOMPARE(QApplication::windowIcon().pixmap(32).toImage(),
                 QIcon(QStringLiteral(":/icons/velto.png")).pixmap(32).toImage());
        // QLocale() reads the default locale, so setUpApplication must have set it to Japanese in
        // Japan.
        QCOMPARE(QLocale().language(), QLocale::Japanese);
        QCOMPARE(QLocale().territory(), QLocale::Japan);
    }
};

// QTEST_MAIN creates a full QApplication, which the widget slots need.
QTEST_MAIN(TestApplicationSetup)
#include "tst_applicationsetup.moc"
