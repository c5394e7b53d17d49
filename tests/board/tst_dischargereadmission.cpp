/*
 * Drives the board's discharge, erase and readmission flows against a fresh temporary ward folder
 * and checks four things: which dialogs the user was asked, which record files exist afterwards,
 * what the in-memory bed holds, and what line the saved layout has for that bed. Each test seeds a
 * bed and the record files under DB and DB/Out, then queues Yes/No answers into the scripted
 * prompter. It calls one flow and compares the dialog kinds as a letter string, file contents read
 * back as bytes, and the layout line. init builds a new context and model before every test and
 * data row, so files and answers never carry over between rows.
 */
#include <QFile>
#include <QtTest>

#include "board/boardmodel.h"
#include "board/dischargereadmission.h"
#include "board/wardlayout.h"
#include "core/textfile.h"
#include "store/wardstore.h"
#include "support/patients.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {
using test::Sato;
using test::Suzuki;
// Bed shared by every test. savedEntry reads the layout line at this index.
// failedLayoutSaveTakesTheMoveBack also uses the free bed after it.
const int Bed = 17;

// One letter per dialog: W WarnYesNo, D WarnYesNoDefNo, C ConfirmYesNo,
// E ErrorMsg, I InfoMsg.
QString kinds(const test::ScriptedPrompter &p)
{
    QString s;
    // Walks the dialogs in the order they were asked, so a string like "WDD" pins down both which
    // dialogs appeared and their sequence. A plain Warn adds 'M'.
    for (const auto &a : p.asked) {
        switch (a.kind) {
        case DialogKind::WarnYesNo:
            s += 'W';
            break;
        case DialogKind::WarnYesNoDefNo:
            s += 'D';
            break;
        case DialogKind::ConfirmYesNo:
            s += 'C';
            break;
        case DialogKind::Error:
            s += 'E';
            break;
        case DialogKind::Info:
            s += 'I';
            break;
        case DialogKind::Warn:
            s += 'M';
            break;
        }
    }
    return s;
}

QList<bool> script(const QString &yn)
{
    // Maps "YNY" to true, false, true, and any character other than 'Y' counts as No. The empty
    // string queues no answers, which the rows that expect no dialog use.
    QList<bool> l;
    for (const QChar c : yn)
        l << (c == 'Y');
    return l;
}
} // namespace

// Each test starts from init's fresh context, with Full authority and an empty board model.
class TestAdmission : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> tc;
    // Recreated in init, which deletes the previous test's model first; cleanupTestCase deletes
    // the last one.
    BoardModel *model = nullptr;

    // Seeds a file through the same atomic writer the code under test reads behind. The path is
    // relative to the temporary ward folder, and the writer's error text is reported on failure.
    void write(const QString &rel, const QByteArray &data)
    {
        QString error;
        QVERIFY2(textfile::writeAtomic(tc->path(rel), data, &error), qPrintable(error));
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(tc->path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The bed's line in the saved layout, or "<none>" before any save.
    QString savedEntry(int bed) const
    {
        QStringList lines;
        QString error;
        if (!textfile::readLines(tc->path("DB/" + layoutfile::Beds), &lines, &error))
            return QStringLiteral("<none>");
        // value() gives an empty string when the file has fewer lines than bed + 1, so a freed bed
        // reads as empty either way.
        return lines.value(bed);
    }

private slots:
    void init()
    {
        // A new TestContext gives new folders and an empty prompter; only then can Full authority
        // be set as the default that rows lower.
        tc = std::make_unique<TestContext>();
        tc->makeFolders();
        tc->ctx.currentAccount.authority = Authority::Full;
        delete model;
        model = new BoardModel;
    }
    void cleanupTestCase() { delete model; }

    void discharge_data()
    {
        // authority is cast to Authority: the row named restricted uses 1, all others 2. answers
        // feeds the prompts in order, dialogs is the expected kinds() string, and the last four
        // columns are compared after the call.
        QTest::addColumn<int>("authority");
        QTest::addColumn<bool>("recordInDb");
        QTest::addColumn<QByteArray>("keptBefore");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("dialogs");
        QTest::addColumn<QByteArray>("dbAfter");
        QTest::addColumn<QByteArray>("outAfter");
        QTest::addColumn<QString>("bedAfter");
        QTest::addColumn<QString>("savedAfter");

        // rec matches the bytes seeded into DB and old those of an earlier kept copy, so outAfter
        // shows which copy ended up in DB/Out.
        const QByteArray none("<none>"), rec("record"), old("older");
        // Trace: W asks to discharge (Y), then D asks whether to erase completely (N keeps). The
        // record moves from DB to DB/Out, the bed empties, and its saved line is empty.
        QTest::newRow("keep") << 2 << true << none << "YN"
                              << "WD" << none << rec << ""
                              << "";
        QTest::newRow("erase") << 2 << true << none << "YY"
                               << "WD" << none << none << ""
                               << "";
        QTest::newRow("no to the discharge") << 2 << true << none << "N"
                                             << "W" << rec << none << Sato << "<none>";
        // The third prompt, a second D, asks about the older kept copy. Y replaces it with the
        // record; N in the next row leaves both files, the patient and the unsaved layout as they
        // were.
        QTest::newRow("keep replaces an older kept record on consent") << 2 << true << old << "YNY"
                                                                       << "WDD" << none << rec << ""
                                                                       << "";
        QTest::newRow("keep refused over an older kept record") << 2 << true << old << "YNN"
                                                                << "WDD" << rec << old << Sato << "<none>";
        // With no record to keep, the keep path ends in an error dialog and the patient stays.
        // Erasing with nothing to erase, in the next row, still frees the bed and saves.
        QTest::newRow("keep without a record file") << 2 << false << none << "YN"
                                                    << "WDE" << none << none << Sato << "<none>";
        QTest::newRow("erase without a record file frees the bed") << 2 << false << none << "YY"
                                                                   << "WD" << none << none << ""
                                                                   << "";
        // Without full rights nothing is asked and nothing moves.
        QTest::newRow("restricted") << 1 << true << none << ""
                                    << "" << rec << none << Sato << "<none>";
    }
    void discharge()
    {
        QFETCH(int, authority);
        QFETCH(bool, recordInDb);
        QFETCH(QByteArray, keptBefore);
        QFETCH(QString, answers);
        QFETCH(QString, dialogs);
        QFETCH(QByteArray, dbAfter);
        QFETCH(QByteArray, outAfter);
        QFETCH(QString, bedAfter);
        QFETCH(QString, savedAfter);

        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        model->setBedEntry(Bed, Sato);
        if (recordInDb)
            write("DB/" + Sato, "record");
        if (keptBefore != "<none>")
            write("DB/Out/" + Sato, keptBefore);
        tc->prompter.answers = script(answers);

        dischargePatient(tc->ctx, *model, Bed);

        QCOMPARE(kinds(tc->prompter), dialogs);
        QCOMPARE(read("DB/" + Sato), dbAfter);
        QCOMPARE(read("DB/Out/" + Sato), outAfter);
        QCOMPARE(model->bedEntry(Bed), bedAfter);
        QCOMPARE(savedEntry(Bed), savedAfter);
        // Prompt texts are checked only for dialogs that appeared: first the discharge question
        // naming the patient, then the erase-or-keep question.
        if (!dialogs.isEmpty()) {
            QCOMPARE(tc->prompter.asked.at(0).text, QStringLiteral("佐藤さんを退院させます。\rよろしいですか？"));
        }
        if (dialogs.size() > 1) {
            QCOMPARE(
                tc->prompter.asked.at(1).text,
                QStringLiteral("データを完全に消去しますか？\rデータを残したい場合は、[いいえ]を押してください。"));
        }
    }

    void dischargeKeptIsOfferedForReadmission()
    {
        // Keeping the record makes it a readmission candidate. keptRecords must list it next to
        // the unrelated kept file already in DB/Out.
        model->setBedEntry(Bed, Sato);
        write("DB/" + Sato, "record");
        write("DB/Out/" + Suzuki, "other");
        tc->prompter.answers = script("YN");
        QVERIFY(dischargePatient(tc->ctx, *model, Bed));
        QCOMPARE(keptRecords(tc->ctx), (QStringList {Sato, Suzuki}));
    }

    // A kept copy that cannot be placed in "DB/Out" (a folder holds its
    // name): the record stays in "DB" and the patient in the bed.
    void failedKeepCopyLeavesTheRecord()
    {
        model->setBedEntry(Bed, Sato);
        write("DB/" + Sato, "record");
        // A non-empty folder at the kept file's path makes the copy fail. YNY accepts the
        // discharge, keeps rather than erases, and accepts replacing what is there, so the dialogs
        // run W, D, D and then E.
        QVERIFY(QDir().mkpath(tc->path("DB/Out/" + Sato + "/inner")));
        tc->prompter.answers = script("YNY");
        QVERIFY(!dischargePatient(tc->ctx, *model, Bed));
        QCOMPARE(kinds(tc->prompter), QStringLiteral("WDDE"));
        QCOMPARE(read("DB/" + Sato), QByteArray("record"));
        QVERIFY(QFileInfo(tc->path("DB/Out/" + Sato + "/inner")).isDir());
        QCOMPARE(model->bedEntry(Bed), Sato);
        QCOMPARE(savedEntry(Bed), QStringLiteral("<none>"));
        // The file is named, not the unexpected-error report.
        QCOMPARE(tc->prompter.texts().last(),
                 storetext::FileNotWritten.arg(textfile::notWrittenText(tc->path("DB/Out/" + Sato))));
        // The failure must not also land in the error log.
        QVERIFY(!QFileInfo::exists(tc->path("log/error.log")));
    }

    // A layout that cannot be written must not leave the saved board naming
    // a record that has moved.
    void failedLayoutSaveTakesTheMoveBack()
    {
        model->setBedEntry(Bed, Sato);
        model->setRoomNumber(0, QStringLiteral("\U0001F600")); // outside the code page
        write("DB/" + Sato, "record");
        tc->prompter.answers = script("YN");
        // The discharge reports failure after the record was already moved. It must end with the
        // record back in DB, nothing in DB/Out and the patient still in the bed, and the last
        // dialog is the error.
        QVERIFY(!dischargePatient(tc->ctx, *model, Bed));
        QCOMPARE(read("DB/" + Sato), QByteArray("record"));
        QVERIFY(!QFile::exists(tc->path("DB/Out/" + Sato)));
        QCOMPARE(model->bedEntry(Bed), Sato);
        QCOMPARE(kinds(tc->prompter), QStringLiteral("WDE"));

        // The same unwritable layout also blocks a readmission to the next bed: the kept file
        // stays, nothing appears in DB, and the bed stays empty.
        write("DB/Out/" + Suzuki, "kept");
        tc->prompter.clear();
        QCOMPARE(readmitKeptRecord(tc->ctx, *model, Bed + 1, Suzuki).readmitted, false);
        QCOMPARE(read("DB/Out/" + Suzuki), QByteArray("kept"));
        QVERIFY(!QFile::exists(tc->path("DB/" + Suzuki)));
        QVERIFY(model->bedEntry(Bed + 1).isEmpty());
    }

    void erase_data()
    {
        // Every row expects exactly one W dialog. The no row leaves the record, the bed and the
        // layout untouched.
        QTest::addColumn<bool>("recordInDb");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("bedAfter");
        QTest::addColumn<QString>("savedAfter");
        QTest::newRow("erased") << true << "Y"
                                << ""
                                << "";
        QTest::newRow("no") << true << "N" << Sato << "<none>";
        // The data is already gone: the bed is freed and the layout saved.
        QTest::newRow("no record file") << false << "Y"
                                        << ""
                                        << "";
    }
    void erase()
    {
        QFETCH(bool, recordInDb);
        QFETCH(QString, answers);
        QFETCH(QString, bedAfter);
        QFETCH(QString, savedAfter);
        model->setBedEntry(Bed, Sato);
        if (recordInDb)
            write("DB/" + Sato, "record");
        tc->prompter.answers = script(answers);

        erasePatient(tc->ctx, *model, Bed);

        QCOMPARE(kinds(tc->prompter), QStringLiteral("W"));
        QCOMPARE(tc->prompter.asked.at(0).text,
                 QStringLiteral("佐藤さんのデータを完全に消去します。\rよろしいですか？"));
        QCOMPARE(model->bedEntry(Bed), bedAfter);
        QCOMPARE(savedEntry(Bed), savedAfter);
        // The record survives only when it existed and the answer was No.
        QCOMPARE(QFile::exists(tc->path("DB/" + Sato)), recordInDb && answers == "N");
        // Erasing never leaves a kept copy behind.
        QVERIFY(!QFile::exists(tc->path("DB/Out/" + Sato)));

        // Reloading today's layout does not bring an erased patient back.
        BoardModel reloaded;
        QVERIFY(loadWardLayout(tc->ctx, reloaded, QString()));
        // Rows whose layout was never saved skip the reloaded bed check.
        if (savedAfter != "<none>")
            QCOMPARE(reloaded.bedEntry(Bed), bedAfter);
    }

    void eraseNeedsRightsAndToday()
    {
        model->setBedEntry(Bed, Sato);
        write("DB/" + Sato, "record");
        model->status().shownDay = 1; // a snapshot's bed names no record of today
        // With a snapshot shown, both erase and discharge refuse. Next, restricted authority
        // refuses erase on the current board. No dialog is asked in any of these cases, and the
        // record stays.
        QVERIFY(!erasePatient(tc->ctx, *model, Bed));
        QVERIFY(!dischargePatient(tc->ctx, *model, Bed));
        model->status().shownDay = 0;
        tc->ctx.currentAccount.authority = Authority::Restricted;
        QVERIFY(!erasePatient(tc->ctx, *model, Bed));
        QVERIFY(tc->prompter.asked.isEmpty());
        QVERIFY(QFile::exists(tc->path("DB/" + Sato)));
    }

    void readmit_data()
    {
        // closes is true only for a successful readmission and for an occupied bed, which is
        // refused without any dialog. Every other refusal and a No keep the chooser open.
        QTest::addColumn<int>("authority");
        QTest::addColumn<QString>("bedBefore");
        QTest::addColumn<bool>("sameInDb");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("dialogs");
        QTest::addColumn<bool>("readmitted");
        QTest::addColumn<bool>("closes");

        QTest::newRow("readmitted") << 2 << "" << false << Sato << "Y"
                                    << "C" << true << true;
        QTest::newRow("no keeps the chooser open") << 2 << "" << false << Sato << "N"
                                                   << "C" << false << false;
        // Refused before the question: a Yes that could only be refused
        // would be no choice.
        QTest::newRow("same key already in DB") << 2 << "" << true << Sato << ""
                                                << "E" << false << false;
        QTest::newRow("no selection") << 2 << "" << false << ""
                                      << ""
                                      << "E" << false << false;
        QTest::newRow("name without _") << 2 << "" << false << "abc"
                                        << ""
                                        << "E" << false << false;
        QTest::newRow("restricted") << 1 << "" << false << Sato << ""
                                    << "" << false << false;
        QTest::newRow("occupied bed") << 2 << Suzuki << false << Sato << ""
                                      << "" << false << true;
    }
    void readmit()
    {
        QFETCH(int, authority);
        QFETCH(QString, bedBefore);
        QFETCH(bool, sameInDb);
        QFETCH(QString, name);
        QFETCH(QString, answers);
        QFETCH(QString, dialogs);
        QFETCH(bool, readmitted);
        QFETCH(bool, closes);

        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        model->setBedEntry(Bed, bedBefore);
        // DB/Out always holds the kept copy. sameInDb adds a current record under the same key,
        // which forces the refusal in that row.
        write("DB/Out/" + Sato, "kept");
        if (sameInDb)
            write("DB/" + Sato, "current");
        tc->prompter.answers = script(answers);

        const ReadmitResult r = readmitKeptRecord(tc->ctx, *model, Bed, name);

        QCOMPARE(kinds(tc->prompter), dialogs);
        QCOMPARE(r.readmitted, readmitted);
        QCOMPARE(r.closeChooser, closes);
        if (dialogs.startsWith('C'))
            QCOMPARE(tc->prompter.asked.at(0).text, QStringLiteral("佐藤さんを再入院させます。\rよろしいですか？"));
        // On success the kept bytes are now in DB and gone from DB/Out. The caption and the stored
        // entry are checked separately, and the layout is saved with the key.
        if (readmitted) {
            QCOMPARE(read("DB/" + Sato), QByteArray("kept"));
            QVERIFY(!QFile::exists(tc->path("DB/Out/" + Sato)));
            QCOMPARE(model->bedCaption(Bed), QStringLiteral("佐藤"));
            QCOMPARE(model->bedEntry(Bed), Sato);
            QCOMPARE(savedEntry(Bed), Sato);
        } else {
            QCOMPARE(read("DB/Out/" + Sato), QByteArray("kept"));
            QCOMPARE(read("DB/" + Sato), sameInDb ? QByteArray("current") : QByteArray("<none>"));
            // On any refusal both files keep their bytes and the bed keeps what it had before.
            QCOMPARE(model->bedEntry(Bed), bedBefore);
        }
    }

    void readmitOpensChooserOnlyForAFreeBed()
    {
        int opened = 0;
        // Counts its calls. Only the first openReadmission, on a free bed with full rights, may
        // reach it, so opened ends at 1 while the occupied-bed and restricted calls return false.
        auto chooser = [&] {
            ++opened;
            return true;
        };
        QVERIFY(openReadmission(tc->ctx, *model, Bed, chooser));
        model->setBedEntry(Bed, Suzuki);
        QVERIFY(!openReadmission(tc->ctx, *model, Bed, chooser));
        model->clearBed(Bed);
        tc->ctx.currentAccount.authority = Authority::Restricted;
        QVERIFY(!openReadmission(tc->ctx, *model, Bed, chooser));
        QCOMPARE(opened, 1);
    }

    void keptListing()
    {
        // With DB/Out empty, the listing asks to close and shows a single info text.
        KeptListing l = activateKeptList(tc->ctx);
        QVERIFY(l.close);
        QCOMPARE(tc->prompter.texts(), QStringList {QStringLiteral("退院者情報はありません。")});

        write("DB/Out/" + Suzuki, "b");
        write("DB/Out/" + Sato, "a");
        QDir(tc->path("DB/Out")).mkdir("sub");
        tc->prompter.clear();
        // Now two files and a subfolder exist: only the two file names are listed, and no dialog
        // appears.
        l = activateKeptList(tc->ctx);
        QVERIFY(!l.close);
        QCOMPARE(l.names, (QStringList {Sato, Suzuki}));
        QVERIFY(tc->prompter.asked.isEmpty());
    }
};

// Runs the tests under a QCoreApplication with no GUI; every dialog goes to the scripted prompter.
QTEST_GUILESS_MAIN(TestAdmission)
#include "tst_dischargereadmission.moc"
