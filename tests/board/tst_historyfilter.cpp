// What the history window lists (which events, newest first) and the CSV
// file it writes of them, byte for byte.
#include <QtTest>

#include "board/historyfilter.h"
#include "board/statisticsseries.h"
#include "core/textfile.h"
#include "store/wardstore.h"
#include "support/history.h"
#include "support/testcontext.h"

#include <sys/stat.h>

using namespace velto;

namespace {

// Patient keys made of underscore-separated parts. Sato1 and Sato2 share the family name, and
// Takahashi gets no record in the reading tests.
const QString Sato1 = QStringLiteral("佐藤_一郎_昭和10年5月3日");
const QString Sato2 = QStringLiteral("佐藤_二郎_昭和12年1月1日");
const QString Takahashi = QStringLiteral("高橋_ハナ_大正15年3月3日");

using test::historyEvent;

// Oldest first, as the store gives them; e6 was recorded after e5 by a
// terminal whose clock was behind, e3 and e4 share a second.
QList<HistoryEvent> fixture()
{
    using namespace historykind;
    // Newest-first ordering by time puts e6 after e5 even though e6 was stored later. For the tied
    // e3 and e4, the expected lists put e4, the later-stored one, first.
    return {
        historyEvent("e1", "2026/11/30 23:59:59", "kango01", Admission, Sato1),
        historyEvent("e2", "2026/12/01 00:00:00", "kango02", RecordSave, Sato1),
        historyEvent("e3", "2026/12/01 10:00:00", "kango01", Admission, Sato2),
        historyEvent("e4", "2026/12/01 10:00:00", "kango02", BedMove, Takahashi),
        historyEvent("e5", "2026/12/05 08:00:00", "kango01", DischargeKept, Sato1),
        historyEvent("e6", "2026/12/03 09:00:00", "kango02", RoomColour),
        historyEvent("e7", "2026/12/10 09:00:00", "kango01", RecordSave, Takahashi),
    };
}

// Reduces results to their ids so rows compare ordered lists.
QStringList ids(const QList<HistoryEvent> &events)
{
    QStringList out;
    for (const HistoryEvent &e : events)
        out << e.id;
    return out;
}

// Every fixture time falls in one year, so rows give only the month and day.
QDate day(int month, int d)
{
    return QDate(2026, month, d);
}

} // namespace

class TestHistoryFilter : public QObject {
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QStringList>("expected");
        // A null QDate leaves that end of the range open.
        const QDate none;
        QTest::newRow("nothing set: all, newest first")
            << none << none << QString() << QString() << QStringList {"e7", "e5", "e6", "e4", "e3", "e2", "e1"};
        // A single day includes the event exactly at midnight (e2) but not the one a second before
        // it (e1).
        QTest::newRow("one day, both ends inclusive")
            << day(12, 1) << day(12, 1) << QString() << QString() << QStringList {"e4", "e3", "e2"};
        QTest::newRow("from only") << day(12, 3) << none << QString() << QString() << QStringList {"e7", "e5", "e6"};
        QTest::newRow("to only") << none << day(11, 30) << QString() << QString() << QStringList {"e1"};
        // A from after to yields nothing; the ends are not swapped.
        QTest::newRow("from after to") << day(12, 5) << day(12, 1) << QString() << QString() << QStringList {};
        QTest::newRow("family name") << none << none << QStringLiteral("佐藤") << QString()
                                     << QStringList {"e5", "e3", "e2", "e1"};
        QTest::newRow("given name") << none << none << QStringLiteral("一郎") << QString()
                                    << QStringList {"e5", "e2", "e1"};
        // The typed parts must all match, so the family and given name together find only Sato2.
        QTest::newRow("both names, full-width space")
            << none << none << QStringLiteral("佐藤　二郎") << QString() << QStringList {"e3"};
        QTest::newRow("the whole key") << none << none << Takahashi << QString() << QStringList {"e7", "e4"};
        // Half-width kana matches the full-width kana in Takahashi's key.
        QTest::newRow("half-width kana") << none << none << QStringLiteral("ﾊﾅ") << QString()
                                         << QStringList {"e7", "e4"};
        // Only patient keys are searched, so a name that appears as staff finds nothing.
        QTest::newRow("a staff name is no patient")
            << none << none << QStringLiteral("山田") << QString() << QStringList {};
        // Whitespace-only text is no filter at all.
        QTest::newRow("blank patient text") << none << none << QStringLiteral("  ") << QString()
                                            << QStringList {"e7", "e5", "e6", "e4", "e3", "e2", "e1"};
        QTest::newRow("staff") << none << none << QString() << QStringLiteral("kango02")
                               << QStringList {"e6", "e4", "e2"};
        // A login ID must match whole; a prefix finds nothing.
        QTest::newRow("staff: the whole login ID only")
            << none << none << QString() << QStringLiteral("kango0") << QStringList {};
        // All conditions intersect: e1 falls outside the range, and e2 and e4 fail the patient or
        // staff condition, which leaves e5 and e3.
        QTest::newRow("combined") << day(12, 1) << day(12, 5) << QStringLiteral("佐藤") << QStringLiteral("kango01")
                                  << QStringList {"e5", "e3"};
    }
    void filter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, patient);
        QFETCH(QString, loginId);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(filterHistory(fixture(), HistoryFilter {from, to, patient, loginId, {}})), expected);
    }

    // The reading of a record finds its patient: typed in hiragana,
    // katakana or half-width, in parts or whole; a patient without a
    // record is found by the key alone.
    void filterByReading_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("family reading") << QStringLiteral("さとう") << QStringList {"e5", "e3", "e2", "e1"};
        QTest::newRow("given reading") << QStringLiteral("いちろう") << QStringList {"e5", "e2", "e1"};
        QTest::newRow("whole reading, no space") << QStringLiteral("さとうじろう") << QStringList {"e3"};
        QTest::newRow("katakana") << QStringLiteral("ジロウ") << QStringList {"e3"};
        QTest::newRow("half-width katakana") << QStringLiteral("ｻﾄｳ ｼﾞﾛｳ") << QStringList {"e3"};
        QTest::newRow("reading and kanji mixed") << QStringLiteral("さとう 一郎") << QStringList {"e5", "e2", "e1"};
        QTest::newRow("no record: by the key") << QStringLiteral("高橋") << QStringList {"e7", "e4"};
        QTest::newRow("a reading nobody has") << QStringLiteral("たかはし") << QStringList {};
    }
    void filterByReading()
    {
        QFETCH(QString, patient);
        QFETCH(QStringList, expected);
        HistoryFilter filter;
        filter.patient = patient;
        // Each key maps to a patient ID and a reading. Sato2's reading has a full-width space, yet
        // a reading typed without a space still matches. Takahashi has no entry, so only the key
        // can find him.
        filter.patients = {{Sato1, {QStringLiteral("1"), QStringLiteral("さとういちろう")}},
                           {Sato2, {QStringLiteral("2"), QStringLiteral("さとう　じろう")}}};
        QCOMPARE(ids(filterHistory(fixture(), filter)), expected);
    }

    // The patients' IDs and readings come from today's record, else the
    // kept one; an erased patient has none.
    void patientsFromTheirRecords()
    {
        test::TestContext t;
        t.makeFolders();
        WardChange change;
        QByteArray today, kept;
        QString error;
        QVERIFY(
            textfile::encode(QStringLiteral("000:A-1\r\n001:さとう\r\n002:いちろう\r\n003:佐藤\r\n"), &today, &error));
        QVERIFY(textfile::encode(QStringLiteral("000: B-2 \r\n001:さとう\r\n002:じろう\r\n"), &kept, &error));
        change.writes << RecordWrite(RecordRef::today(Sato1), StoredRecord::fromStoredForm(today))
                      << RecordWrite(RecordRef::kept(Sato2), StoredRecord::fromStoredForm(kept));
        // Both records are written in one store change.
        QCOMPARE(t.ctx.store->apply(change, &error), ChangeResult::Done);
        const HistoryPatients patients = historyPatients(t.ctx, fixture());
        // Takahashi has a record in neither place, so only the two Sato keys get entries.
        QCOMPARE(patients.size(), 2);
        QCOMPARE(patients.value(Sato1).patientId, QStringLiteral("A-1"));
        QCOMPARE(patients.value(Sato1).reading, QStringLiteral("さとういちろう"));
        QCOMPARE(patients.value(Sato2).patientId, QStringLiteral("B-2"));
        QCOMPARE(patients.value(Sato2).reading, QStringLiteral("さとうじろう"));
        QVERIFY(!patients.contains(Takahashi));
    }

    // The staff list offers each login once, under the name it last had.
    void staffSeen()
    {
        QList<HistoryEvent> events = fixture();
        events << historyEvent("e8", "2026/12/10 10:00:00", "kango02", historykind::RecordSave);
        // kango02 later appears under a new name, which replaces the earlier one. The event with
        // an empty login adds no entry, so two pairs remain.
        events.last().staffName = QStringLiteral("鈴木（旧姓 田中）");
        events << historyEvent("e9", "2026/12/10 10:00:01", "", historykind::RecordSave);
        QCOMPARE(staffInHistory(events),
                 (QList<QPair<QString, QString>> {{QStringLiteral("kango01"), QStringLiteral("山田")},
                                                  {QStringLiteral("kango02"), QStringLiteral("鈴木（旧姓 田中）")}}));
    }

    void patientShownAsRead()
    {
        // The key's parts are shown as family name, space, given name, then the last part in
        // full-width parentheses. Empty stays empty, and text without underscores is shown
        // unchanged.
        QCOMPARE(patientDisplayName(Sato1), QStringLiteral("佐藤 一郎（昭和10年5月3日）"));
        QCOMPARE(patientDisplayName(QString()), QString());
        QCOMPARE(patientDisplayName(QStringLiteral("RAW")), QStringLiteral("RAW"));
    }

    // Header, then a plain row, then one whose values need quoting; the
    // wave dash a Linux input method types is stored as the code page's.
    void csvBytes()
    {
        HistoryEvent plain = historyEvent("a", "2026/12/01 10:00:00", "kango01", historykind::Admission, Sato1);
        plain.room = QStringLiteral("101");
        plain.bed = QStringLiteral("3");
        plain.detail = QStringLiteral("9時〜10時");
        // This event has no patient, so the patient columns stay empty. The comma, the newline and
        // the quotes each force quoting, with inner quotes doubled.
        HistoryEvent quoted = historyEvent("b", "2026/12/02 08:00:00", "k,02", QStringLiteral("x"));
        quoted.staffName = QStringLiteral("line\nbreak");
        quoted.detail = QStringLiteral("say \"hi\"\r\nbye");
        QByteArray bytes;
        QString error;
        // Supplies A-0001 for Sato1, which fills that row's ID column.
        const HistoryPatients patients {{Sato1, {QStringLiteral("A-0001"), QStringLiteral("さとういちろう")}}};
        QVERIFY2(historyCsv({plain, quoted}, &bytes, &error, patients), qPrintable(error));
        // After the key: 患者ID, 姓, 名, 生年月日 (Western, sortable); a
        // row without a patient leaves them empty.
        const QByteArray expected
            = QByteArray::fromHex("93fa8e9e2c838d834f8343839349442c8358835e8362837496bc2c8eed97de2c959489ae2c83788362"
                                  "83682c8ab38ed22c8ab38ed249442c90a92c96bc2c90b6944e8c8e93fa2c93e09765")
              + "\r\n" + "2026/12/01 10:00:00,kango01," + QByteArray::fromHex("8e529363") + ","
              + QByteArray::fromHex("93fc8940") + ",101,3,"
              + QByteArray::fromHex("8db293a15f88ea98595f8fba98613130944e358c8e3393fa") + ",A-0001,"
              + QByteArray::fromHex("8db293a12c88ea98592c313933352d30352d30332c")
              + QByteArray::fromHex("398e9e816031308e9e") + "\r\n"
              + "2026/12/02 08:00:00,\"k,02\",\"line\nbreak\",x,,,,,,,,\"say \"\"hi\"\"\r\nbye\"\r\n";
        // Compared whole, so any change in column order, quoting, encoding or line endings fails.
        QCOMPARE(bytes, expected);
    }

    // A value a spreadsheet would take for a formula stays text.
    void csvKeepsFormulasAsText_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QByteArray>("field");
        // A leading =, +, - or @ gets a single-quote prefix. The = value also holds quotes, so the
        // prefixed field is then quoted as a whole.
        QTest::newRow("=") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
        QTest::newRow("+") << "+1" << QByteArray("'+1");
        QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("@") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        // Only the first character counts.
        QTest::newRow("inside, not leading") << "a=b" << QByteArray("a=b");
    }
    void csvKeepsFormulasAsText()
    {
        QFETCH(QString, detail);
        QFETCH(QByteArray, field);
        HistoryEvent e = historyEvent("a", "2026/12/01 10:00:00", "kango01", historykind::RecordSave, Sato1);
        e.detail = detail;
        QByteArray bytes;
        QString error;
        QVERIFY2(historyCsv({e}, &bytes, &error), qPrintable(error));
        // Only the end of the line is checked, since detail is the last column.
        QVERIFY2(bytes.endsWith("," + field + "\r\n"), bytes.constData());
    }

    // A character the code page lacks refuses the export, naming it; the
    // file already there stays as it was.
    void csvRefusesWhatTheCodePageLacks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("history.csv");
        QString error;
        // A successful export writes exactly the bytes historyCsv produces.
        QVERIFY2(exportHistoryCsv(path, fixture(), &error), qPrintable(error));
        QByteArray written;
        QVERIFY(textfile::readFile(path, &written, &error));
        QByteArray expected;
        QVERIFY(historyCsv(fixture(), &expected, &error));
        QCOMPARE(written, expected);

        QList<HistoryEvent> events = fixture();
        // A character outside the code page in one event's detail.
        events[2].detail = QStringLiteral("吉野家の𠮷");
        QByteArray bytes;
        QVERIFY(!historyCsv(events, &bytes, &error));
        // The error names the character's code point.
        QVERIFY2(error.contains(QStringLiteral("U+20BB7")), qPrintable(error));
        error.clear();
        QVERIFY(!exportHistoryCsv(path, events, &error));
        QVERIFY2(error.contains(QStringLiteral("U+20BB7")), qPrintable(error));
        QVERIFY(textfile::readFile(path, &written, &error));
        // The refused export leaves the earlier file byte for byte and substitutes no '?'.
        QCOMPARE(written, expected);
        QVERIFY(!written.contains('?'));
    }

    // The CSV names patients: no other account may read it, whatever the
    // umask and whatever mode a file it replaces had; in a folder shared
    // through its group it follows the ward's 0660.
    void csvIsPrivate_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("groupShared");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 022 << false << false << 0600;
        QTest::newRow("umask 000") << 0 << false << false << 0600;
        QTest::newRow("over a file readable by all") << 022 << true << false << 0600;
        QTest::newRow("in a group-shared folder") << 0 << false << true << 0660;
        QTest::newRow("over a file in a group-shared folder") << 077 << true << true << 0660;
    }
    void csvIsPrivate()
    {
        QFETCH(int, umask);
        QFETCH(bool, replacing);
        QFETCH(bool, groupShared);
        QFETCH(int, mode);
        QTemporaryDir dir;
        if (groupShared)
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
        const QString path = dir.filePath("history.csv");
        if (replacing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
            // The file being replaced starts as 0666, so the check proves the mode is set rather
            // than inherited.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        }
        // umask is process-wide, so it is restored right after the export, before any check can
        // return early.
        const mode_t before = ::umask(mode_t(umask));
        QString error;
        const bool written = exportHistoryCsv(path, fixture(), &error);
        ::umask(before);
        QVERIFY2(written, qPrintable(error));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only permission and special bits are compared: 0600 normally, 0660 in a group-shared
        // folder.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // A day or month without a count starts a new line on the chart.
    void unbrokenRuns_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<QDate>>("keys");
        QTest::addColumn<QList<int>>("runLengths");
        // Three consecutive days form one run, and the missing day starts a new run of one.
        QTest::newRow("days: a gap day") << int(StatisticsStep::Day)
                                         << QList<QDate> {day(11, 29), day(11, 30), day(12, 1), day(12, 3)}
                                         << QList<int> {3, 1};
        QTest::newRow("days: none") << int(StatisticsStep::Day) << QList<QDate> {} << QList<int> {};
        // The months cross the year boundary without a break; the missing month splits them into 2
        // and 2.
        QTest::newRow("months: over the new year, then a gap")
            << int(StatisticsStep::Month)
            << QList<QDate> {QDate(2025, 12, 1), QDate(2026, 1, 1), QDate(2026, 3, 1), QDate(2026, 4, 1)}
            << QList<int> {2, 2};
    }
    void unbrokenRuns()
    {
        QFETCH(int, step);
        QFETCH(QList<QDate>, keys);
        QFETCH(QList<int>, runLengths);
        const QList<QList<QDate>> runs = velto::unbrokenRuns(keys, StatisticsStep(step));
        QList<int> lengths;
        QList<QDate> joined;
        for (const QList<QDate> &run : runs) {
            lengths << run.size();
            joined += run;
        }
        QCOMPARE(lengths, runLengths);
        // Joining the runs must give back the keys exactly, so runs only split the keys and never
        // drop or reorder them.
        QCOMPARE(joined, keys);
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestHistoryFilter)
#include "tst_historyfilter.moc"
