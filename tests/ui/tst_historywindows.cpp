// The history window (filters, newest first, columns fitted, CSV export
// through the save dialog) and the statistics window (gaps stay gaps, bars
// and the month table, the picture is saved with its heading), both opened
// from the board by any account.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

#include "board/boardmodel.h"
#include "board/wardlayout.h"
#include "core/eradate.h"
#include "core/textfile.h"
#include "store/wardstore.h"
#include "support/history.h"
#include "support/testcontext.h"
#include "support/widgets.h"
#include "ui/historywindow.h"
#include "ui/statisticswindow.h"
#include "ui/wardboardwindow.h"

using namespace velto;
using test::child;

namespace {

const QString Sato1 = QStringLiteral("佐藤_一郎_昭和10年5月3日");
const QString Sato2 = QStringLiteral("佐藤_二郎_昭和12年1月1日");
const QString Takahashi = QStringLiteral("高橋_ハナ_大正15年3月3日");

// In room 101, bed 1.
HistoryEvent historyEvent(const char *id, const char *time, const char *login, const QString &kind,
                          const QString &patient, const QString &detail = QString())
{
    HistoryEvent e = test::historyEvent(id, time, login, kind, patient, detail);
    e.room = QStringLiteral("101");
    e.bed = QStringLiteral("1");
    return e;
}

// Today is 2026/12/10: the window opens on 11/11 to 12/10.
QList<HistoryEvent> fixtureEvents()
{
    using namespace historykind;
    return {
        historyEvent("h1", "2026/10/20 10:00:00", "kango01", Admission, Sato1),
        historyEvent("h3", "2026/11/10 23:59:59", "kango01", BedMove, Takahashi),
        historyEvent("h2", "2026/11/11 00:00:00", "kango02", RecordSave, Sato1, QStringLiteral("体重")),
        historyEvent("h4", "2026/12/01 09:00:00", "kango01", Admission, Sato2),
        historyEvent("h5", "2026/12/10 09:00:00", "kango02", DischargeKept, Sato1, QStringLiteral("自宅へ, 家族と")),
    };
}

void storeEvents(test::TestContext &tc, const QList<HistoryEvent> &events)
{
    WardChange change;
    change.events = events;
    QString error;
    QVERIFY2(tc.ctx.store->apply(change, &error) == ChangeResult::Done, qPrintable(error));
}

// A patient's record with its ID and reading, as the record window saves it.
void storeRecord(test::TestContext &tc, const QString &key, const QString &id, const QString &family,
                 const QString &given)
{
    QByteArray bytes;
    QString error;
    QVERIFY(textfile::encode(QStringLiteral("000:%1\r\n001:%2\r\n002:%3\r\n").arg(id, family, given), &bytes, &error));
    WardChange change;
    change.writes << RecordWrite(RecordRef::today(key), StoredRecord::fromStoredForm(bytes));
    QVERIFY2(tc.ctx.store->apply(change, &error) == ChangeResult::Done, qPrintable(error));
}

// Types text as an input method would (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

QStringList ids(const QList<HistoryEvent> &events)
{
    QStringList out;
    for (const HistoryEvent &e : events)
        out << e.id;
    return out;
}

// Answers the next save dialog named name with path (cancels when empty);
// *seen tells whether it came.
void answerSaveDialog(const QString &name, const QString &path, bool *seen)
{
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != name)
            return;
        *seen = d->acceptMode() == QFileDialog::AcceptSave;
        if (path.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(path);
        static_cast<QDialog *>(d)->accept(); // QFileDialog hides it
    });
}

void writeLayout(const QString &folder, int occupied)
{
    QStringList beds, numbers, colours;
    for (int i = 0; i < BoardModel::BedCount; ++i)
        beds << (i < occupied ? QStringLiteral("患者%1_一郎_昭和10年5月3日").arg(i) : QString());
    for (int i = 0; i < BoardModel::RoomCount; ++i) {
        numbers << QString::number(101 + i);
        colours << QString::number(BoardModel::InitialRoomColour);
    }
    QDir().mkpath(folder);
    QString error;
    QVERIFY2(textfile::writeLines(folder + "/" + layoutfile::Beds, beds, &error), qPrintable(error));
    QVERIFY(textfile::writeLines(folder + "/" + layoutfile::RoomNumbers, numbers, &error));
    QVERIFY(textfile::writeLines(folder + "/" + layoutfile::RoomColours, colours, &error));
}

void writeSnapshot(test::TestContext &tc, const QDate &day, int occupied)
{
    writeLayout(tc.path("BackUp/" + eraDateOf(day)), occupied);
}

// Every point of a chart's series named name, by day.
QMap<QDate, qreal> pointsOf(QChartView *view, const QString &name, int *seriesCount = nullptr)
{
    QMap<QDate, qreal> points;
    int count = 0;
    for (QAbstractSeries *s : view->chart()->series()) {
        auto *line = qobject_cast<QLineSeries *>(s);
        if (!line || line->name() != name)
            continue;
        ++count;
        for (const QPointF &p : line->points())
            points.insert(QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date(), p.y());
    }
    if (seriesCount)
        *seriesCount = count;
    return points;
}

} // namespace

class TestHistoryWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestContext> tc;

private slots:
    void init()
    {
        tc = std::make_unique<test::TestContext>();
        tc->makeFolders();
        tc->ctx.currentAccount
            = StaffAccount {QStringLiteral("kango02"), Authority::Full, QStringLiteral("鈴木"), QString()};
    }

    // A view-only account reads the history but cannot take it out of the
    // ward: the export is off, and its tip says why.
    void exportNeedsFullAuthority()
    {
        tc->ctx.currentAccount.authority = Authority::Restricted;
        storeEvents(*tc, fixtureEvents());
        HistoryWindow w(tc->ctx);
        QCOMPARE(ids(w.shownEvents()), (QStringList {"h5", "h4", "h2"}));
        auto *exportButton = child<QPushButton>(w, "cmdExport");
        QVERIFY(!exportButton->isEnabled());
        QCOMPARE(exportButton->toolTip(), QStringLiteral("CSV出力には全権限が必要です"));
    }

    // The last 30 days ending today, every staff member seen, newest first.
    void opensOnTheLastThirtyDays()
    {
        storeEvents(*tc, fixtureEvents());
        HistoryWindow w(tc->ctx);
        QCOMPARE(child<QDateEdit>(w, "dateFrom")->date(), QDate(2026, 11, 11));
        QCOMPARE(child<QDateEdit>(w, "dateTo")->date(), QDate(2026, 12, 10));
        auto *staff = child<QComboBox>(w, "cmbStaff");
        QStringList items;
        for (int i = 0; i < staff->count(); ++i)
            items << staff->itemText(i);
        QCOMPARE(items, (QStringList {QStringLiteral("すべてのスタッフ"), QStringLiteral("山田（kango01）"),
                                      QStringLiteral("鈴木（kango02）")}));
        QCOMPARE(ids(w.shownEvents()), (QStringList {"h5", "h4", "h2"}));
        // The table shows them in that order, the patient as a nurse reads it.
        QAbstractItemModel *model = child<QTreeView>(w, "tblHistory")->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2026/12/10 09:00:00"));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("2026/11/11 00:00:00"));
        QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("佐藤 一郎（昭和10年5月3日）"));
        QCOMPARE(w.statusText(), QStringLiteral("3件を表示しています（履歴全体で5件）。"));
    }

    // Each column as wide as its widest value; a long detail stops at a
    // limit, cut short on screen, whole in its tooltip.
    void columnsFitTheirContent()
    {
        const QString longDetail = QString(120, QChar(0x5909)); // 変変変…
        QList<HistoryEvent> events = fixtureEvents();
        events << historyEvent("h6", "2026/12/10 10:00:00", "kango0123456", historykind::RecordSave, Sato2, longDetail);
        storeEvents(*tc, events);
        HistoryWindow w(tc->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *table = child<QTreeView>(w, "tblHistory");
        QHeaderView *header = table->header();
        const QFontMetrics fm(table->font());
        QVERIFY(header->sectionSize(0) >= fm.horizontalAdvance(QStringLiteral("2026/12/10 10:00:00")));
        QVERIFY(header->sectionSize(1) >= fm.horizontalAdvance(QStringLiteral("kango0123456")));
        QVERIFY(header->sectionSize(6) >= fm.horizontalAdvance(QStringLiteral("佐藤 二郎（昭和12年1月1日）")));
        // The bed column holds one digit: no wider than its heading needs.
        QVERIFY(header->sectionSize(5) < fm.horizontalAdvance(QStringLiteral("ベッド")) + 40);
        QVERIFY(header->sectionSize(7) < fm.horizontalAdvance(longDetail));
        // Every column but the detail on screen, side by side.
        QVERIFY(header->sectionPosition(7) < table->viewport()->width());
        const QModelIndex detail = table->model()->index(0, 7);
        QCOMPARE(detail.data(Qt::ToolTipRole).toString(), longDetail);
    }

    void filters_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QStringList>("expected");
        const QDate byDefault;
        QTest::newRow("day range") << QDate(2026, 10, 20) << QDate(2026, 11, 10) << QString() << QString()
                                   << QStringList {"h3", "h1"};
        QTest::newRow("patient, over the whole autumn") << QDate(2026, 10, 1) << byDefault << QStringLiteral("佐藤")
                                                        << QString() << QStringList {"h5", "h4", "h2", "h1"};
        QTest::newRow("both names") << QDate(2026, 10, 1) << byDefault << QStringLiteral("佐藤 二郎") << QString()
                                    << QStringList {"h4"};
        QTest::newRow("staff") << byDefault << byDefault << QString() << QStringLiteral("kango02")
                               << QStringList {"h5", "h2"};
        QTest::newRow("combined") << QDate(2026, 10, 1) << byDefault << QStringLiteral("一郎")
                                  << QStringLiteral("kango01") << QStringList {"h1"};
        QTest::newRow("from after to") << QDate(2026, 12, 10) << QDate(2026, 12, 1) << QString() << QString()
                                       << QStringList {};
        QTest::newRow("reading") << QDate(2026, 10, 1) << byDefault << QStringLiteral("さとう じろう") << QString()
                                 << QStringList {"h4"};
        QTest::newRow("reading in katakana") << QDate(2026, 10, 1) << byDefault << QStringLiteral("イチロウ")
                                             << QString() << QStringList {"h5", "h2", "h1"};
    }
    void filters()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, patient);
        QFETCH(QString, loginId);
        QFETCH(QStringList, expected);
        storeEvents(*tc, fixtureEvents());
        storeRecord(*tc, Sato1, QStringLiteral("A-0001"), QStringLiteral("さとう"), QStringLiteral("いちろう"));
        storeRecord(*tc, Sato2, QStringLiteral("A-0002"), QStringLiteral("さとう"), QStringLiteral("じろう"));
        HistoryWindow w(tc->ctx);
        if (from.isValid())
            child<QDateEdit>(w, "dateFrom")->setDate(from);
        if (to.isValid())
            child<QDateEdit>(w, "dateTo")->setDate(to);
        typeText(child<QLineEdit>(w, "txtPatient"), patient);
        auto *staff = child<QComboBox>(w, "cmbStaff");
        staff->setCurrentIndex(staff->findData(loginId));
        QCOMPARE(ids(w.shownEvents()), expected);
        QCOMPARE(child<QTreeView>(w, "tblHistory")->model()->rowCount(), expected.size());
        QCOMPARE(child<QPushButton>(w, "cmdExport")->isEnabled(), !expected.isEmpty());
    }

    // The export writes the rows shown, in their order, to the file chosen;
    // a cancelled dialog writes nothing.
    void exportsShownRowsAsCsv()
    {
        storeEvents(*tc, fixtureEvents());
        storeRecord(*tc, Sato1, QStringLiteral("A-0001"), QStringLiteral("さとう"), QStringLiteral("いちろう"));
        HistoryWindow w(tc->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeText(child<QLineEdit>(w, "txtPatient"), QStringLiteral("一郎"));
        QTest::keyClick(child<QLineEdit>(w, "txtPatient"), Qt::Key_Return);
        QVERIFY(w.isVisible()); // Enter ends the typing, not the window
        QTemporaryDir out;
        const QString path = out.filePath("history.csv");

        bool seen = false;
        answerSaveDialog("dlgExport", QString(), &seen);
        child<QPushButton>(w, "cmdExport")->click();
        QVERIFY(seen);
        QVERIFY(!QFile::exists(path));

        seen = false;
        answerSaveDialog("dlgExport", path, &seen);
        child<QPushButton>(w, "cmdExport")->click();
        QVERIFY(seen);
        QByteArray bytes;
        QString error;
        QVERIFY2(textfile::readFile(path, &bytes, &error), qPrintable(error));
        QVERIFY(bytes.startsWith("\x93\xfa\x8e\x9e,")); // 日時 in code page 932
        QString text;
        QVERIFY(textfile::decode(bytes, &text, &error));
        QCOMPARE(text, QStringLiteral("日時,ログインID,スタッフ名,種類,部屋,ベッド,患者,患者ID,姓,名,生年月日,内容\r\n"
                                      "2026/12/10 09:00:00,kango02,鈴木,退院（保存）,101,1,佐藤_一郎_昭和10年5月3日,"
                                      "A-0001,佐藤,一郎,1935-05-03,\"自宅へ, 家族と\"\r\n"
                                      "2026/11/11 00:00:00,kango02,鈴木,記録保存,101,1,佐藤_一郎_昭和10年5月3日,"
                                      "A-0001,佐藤,一郎,1935-05-03,体重\r\n"));
        QVERIFY2(w.statusText().contains(QStringLiteral("2件の履歴を")), qPrintable(w.statusText()));
        QVERIFY(tc->prompter.texts().isEmpty());
    }

    // A value the code page lacks (a database keeps any character): the
    // user is told which, nothing is written.
    void exportRefusesWhatTheCodePageLacks()
    {
        struct AnyCharacterStore : FolderStore {
            using FolderStore::FolderStore;
            bool readHistory(QList<HistoryEvent> *events, QString *) override
            {
                *events = fixtureEvents();
                events->last().detail = QStringLiteral("𠮷田さんへ連絡");
                return true;
            }
        };
        tc->store = std::make_unique<AnyCharacterStore>(tc->ctx.appDir);
        tc->ctx.store = tc->store.get();
        HistoryWindow w(tc->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTemporaryDir out;
        const QString path = out.filePath("history.csv");
        bool seen = false;
        answerSaveDialog("dlgExport", path, &seen);
        child<QPushButton>(w, "cmdExport")->click();
        QVERIFY(seen);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(tc->prompter.texts().size(), 1);
        QVERIFY2(tc->prompter.texts().constFirst().contains(QStringLiteral("U+20BB7")),
                 qPrintable(tc->prompter.texts().constFirst()));
    }

    // A history that cannot be read is said so in both windows; neither fails.
    void unreadableHistoryIsReported()
    {
        QDir().mkpath(tc->path(HistoryFile)); // a folder where the file should be
        {
            HistoryWindow w(tc->ctx);
            QVERIFY2(w.statusText().startsWith(QStringLiteral("履歴を読み込めませんでした。")),
                     qPrintable(w.statusText()));
            QVERIFY(w.shownEvents().isEmpty());
            QVERIFY(!child<QPushButton>(w, "cmdExport")->isEnabled());
        }
        StatisticsWindow s(tc->ctx);
        QVERIFY2(s.statusText().contains(QStringLiteral("履歴を読み込めませんでした。")), qPrintable(s.statusText()));
    }

    // Damaged lines of the history (not code page 932, not an event) are
    // left out of the list, and the status counts them; as the filter
    // changes the count stays.
    void damagedHistoryLinesAreCounted()
    {
        storeEvents(*tc, fixtureEvents());
        QFile f(tc->path(HistoryFile));
        QVERIFY(f.open(QIODevice::Append));
        f.write("\x82\r\n");           // a broken double-byte character
        f.write("not\tan\tevent\r\n"); // too few fields
        f.close();
        storeEvents(*tc, {historyEvent("h6", "2026/12/10 10:00:00", "kango01", historykind::BedMove, Sato2)});
        HistoryWindow w(tc->ctx);
        QCOMPARE(w.statusText(), QStringLiteral("4件を表示しています（履歴全体で6件）。読み取れない行が2行あります。"));
        child<QDateEdit>(w, "dateFrom")->setDate(QDate(2026, 12, 10));
        QCOMPARE(w.statusText(), QStringLiteral("2件を表示しています（履歴全体で6件）。読み取れない行が2行あります。"));
    }

    // Days without a snapshot are no points at all, months before the
    // history no bars; a quiet month after it began is a zero.
    void statisticsLeaveGaps()
    {
        writeSnapshot(*tc, QDate(2026, 12, 1), 3);
        writeSnapshot(*tc, QDate(2026, 12, 2), 4);
        writeSnapshot(*tc, QDate(2026, 12, 4), 0); // an empty ward is a zero, not a gap
        writeSnapshot(*tc, QDate(2026, 12, 6), 2);
        using namespace historykind;
        storeEvents(*tc, {historyEvent("m1", "2026/10/15 09:00:00", "kango01", Admission, Sato1),
                          historyEvent("m2", "2026/12/01 09:00:00", "kango01", Readmission, Sato2),
                          historyEvent("m3", "2026/12/05 09:00:00", "kango02", DischargeErased, Sato1)});
        StatisticsWindow w(tc->ctx);

        int runs = 0;
        const QMap<QDate, qreal> beds = pointsOf(child<QChartView>(w, "chartOccupancy"), "使用ベッド数", &runs);
        QCOMPARE(
            beds,
            (QMap<QDate, qreal> {
                {QDate(2026, 12, 1), 3}, {QDate(2026, 12, 2), 4}, {QDate(2026, 12, 4), 0}, {QDate(2026, 12, 6), 2}}));
        QCOMPARE(runs, 3); // no line through 12/03 or 12/05

        // Admissions and discharges as bars, from the history's first month.
        auto *movement = child<QChartView>(w, "chartMovement");
        QList<QBarSeries *> bars;
        for (QAbstractSeries *series : movement->chart()->series())
            if (auto *b = qobject_cast<QBarSeries *>(series))
                bars << b;
        QCOMPARE(bars.size(), 1);
        QMap<QString, QList<qreal>> sets;
        for (QBarSet *set : bars.first()->barSets())
            for (int i = 0; i < set->count(); ++i)
                sets[set->label()] << set->at(i);
        QCOMPARE(sets.value("入院（再入院を含む）"), (QList<qreal> {1, 0, 1}));
        QCOMPARE(sets.value("退院"), (QList<qreal> {0, 0, 1}));
        auto *months = qobject_cast<QBarCategoryAxis *>(movement->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(months);
        QCOMPARE(months->categories(), (QStringList {"2026/10", "2026/11", "2026/12"}));
        QVERIFY(w.statusText().isEmpty());
    }

    // The month table: one in now (the board), worked back through the
    // history; two beds set in the options. October: in from 10/15, 17
    // days; November 30; December 2 a day to 12/04 and 1 after (14 in 10
    // days). 稼働率 17/(2×31), 30/(2×30), 14/(2×10); 平均在院日数 17/0.5,
    // none, 14/1.
    void statisticsMonthTable()
    {
        writeLayout(tc->path("DB"), 1);
        tc->settings->setValue("Option", "available_beds", "2");
        QVERIFY(tc->settings->commit());
        using namespace historykind;
        storeEvents(*tc, {historyEvent("m1", "2026/10/15 09:00:00", "kango01", Admission, Sato1),
                          historyEvent("m2", "2026/12/01 09:00:00", "kango01", Readmission, Sato2),
                          historyEvent("m3", "2026/12/05 09:00:00", "kango02", DischargeErased, Sato1)});
        StatisticsWindow w(tc->ctx);
        auto *table = child<QTableWidget>(w, "tblMonths");
        QCOMPARE(table->columnCount(), 3);
        QStringList rows, columns;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells {table->verticalHeaderItem(r)->text()};
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(' ');
        }
        for (int c = 0; c < table->columnCount(); ++c)
            columns << table->horizontalHeaderItem(c)->text();
        QCOMPARE(columns, (QStringList {"2026/10", "2026/11", "2026/12"}));
        QCOMPARE(rows, (QStringList {"入院 1 0 1", "退院 0 0 1", "在院患者延日数 17 30 14", "稼働率 27.4% 50.0% 70.0%",
                                     "平均在院日数 34.0日 － 14.0日"}));
        QVERIFY2(
            child<QLabel>(w, "lblBedsNote")->text().startsWith(QStringLiteral("稼働病床数：2床（オプションの設定）")),
            qPrintable(child<QLabel>(w, "lblBedsNote")->text()));
    }

    // The picture says whose ward and which day: the facility form's names
    // and today over the charts.
    void statisticsPictureIsSaved()
    {
        writeSnapshot(*tc, QDate(2026, 12, 1), 3);
        QByteArray facility;
        QString facilityError;
        QVERIFY(textfile::encode(QStringLiteral("001:さくら総合病院\r\n002:内科\r\n"), &facility, &facilityError));
        QCOMPARE(tc->ctx.store->writeFacility(facility, std::nullopt, &facilityError), ChangeResult::Done);
        StatisticsWindow w(tc->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTemporaryDir out;
        const QString path = out.filePath("statistics.png");
        bool seen = false;
        answerSaveDialog("dlgSavePicture", path, &seen);
        child<QPushButton>(w, "cmdSavePicture")->click();
        QVERIFY(seen);
        QImage saved;
        QVERIFY(saved.load(path, "PNG"));
        QCOMPARE(saved.size(), w.chartsImage().size());
        QVERIFY(saved.width() > 600 && saved.height() > 400);
        auto *heading = child<QLabel>(w, "lblHeading");
        QCOMPARE(heading->text(), QStringLiteral("さくら総合病院　内科　病棟統計（2026/12/10現在）"));
        QVERIFY(heading->isVisible());
        QVERIFY(w.findChild<QWidget *>("chartsPanel")->isAncestorOf(heading)); // in the picture
        QVERIFY2(w.statusText().contains(QDir::toNativeSeparators(path)), qPrintable(w.statusText()));
    }

    // A restricted account on a past day has both items and opens both windows.
    void boardOffersBothToEveryAccount()
    {
        tc->ctx.currentAccount.authority = Authority::Restricted;
        const QString past = eraDateOf(QDate(2026, 11, 1));
        tc->ctx.todayEraDate = eraDateOf(QDate(2026, 12, 10));
        writeLayout(tc->path("DB"), 1);
        writeLayout(tc->path("BackUp/" + past), 1);
        WardBoardWindow board(tc->ctx);
        board.findChild<QComboBox *>("cmbDate")->setCurrentIndex(1);
        QVERIFY(!board.controller().showsToday());
        const QList<QPair<QString, QString>> items {{"History", "frmHistory"}, {"Statistics", "frmStatistics"}};
        for (const auto &item : items) {
            QAction *a = board.menuItem(item.first);
            QVERIFY2(a && a->isEnabled(), qPrintable(item.first));
            QString opened;
            QTimer::singleShot(0, [&opened] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    opened = d->objectName();
                    d->reject();
                }
            });
            a->trigger();
            QCOMPARE(opened, item.second);
        }
    }

    void cleanup()
    {
        QVERIFY2(test::missingControls().isEmpty(), qPrintable(test::missingControls().join(", ")));
        tc.reset();
    }
};

QTEST_MAIN(TestHistoryWindows)
#include "tst_historywindows.moc"
