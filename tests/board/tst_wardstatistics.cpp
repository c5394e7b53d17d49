// The ward over time: a day's count comes from that day's snapshot only,
// a day without one (or with a damaged one) is a gap, never a zero; months
// count admissions and discharges from the history, and months before the
// history begins are gaps. Each month's occupancy and average stay, worked
// back from today's census, against figures computed by hand.
#include <QtTest>

#include "board/boardmodel.h"
#include "board/wardlayout.h"
#include "board/wardstatistics.h"
#include "core/eradate.h"
#include "core/textfile.h"
#include "support/testcontext.h"

using namespace velto;

namespace {

void writeDay(test::TestContext &t, const QDate &day, int occupied)
{
    QStringList beds;
    for (int i = 0; i < BoardModel::BedCount; ++i)
        beds << (i < occupied ? QStringLiteral("患者%1_一郎_昭和10年5月3日").arg(i) : QString());
    const QString folder = t.path("BackUp/" + eraDateOf(day));
    QDir().mkpath(folder);
    QString error;
    QVERIFY2(textfile::writeLines(folder + "/" + layoutfile::Beds, beds, &error), qPrintable(error));
}

HistoryEvent at(const QString &time, const QString &kind)
{
    HistoryEvent e;
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.time = time;
    e.kind = kind;
    return e;
}

// "2026/11/10|入院" lines as events.
QList<HistoryEvent> eventsOf(const QStringList &lines)
{
    QList<HistoryEvent> events;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('|'));
        events << at(parts[0] + " 10:00:00", parts[1]);
    }
    return events;
}

// A month as one line: admissions, discharges, days, in-patient days,
// occupancy against beds and average stay as the table shows them.
QStringList monthLines(const QMap<QDate, MonthFigures> &months, int beds)
{
    QStringList lines;
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        lines << QStringLiteral("%1: %2 %3 %4 %5 %6 %7")
                     .arg(it.key().toString("yyyy/MM"))
                     .arg(it->admissions)
                     .arg(it->discharges)
                     .arg(it->days)
                     .arg(it->inPatientDays)
                     .arg(occupancyText(it->occupancy(beds)), averageStayText(it->averageStay()));
    return lines;
}

} // namespace

class TestWardStatistics : public QObject {
    Q_OBJECT

private slots:
    void occupiedBedsPerDay()
    {
        test::TestContext t;
        t.makeFolders();
        writeDay(t, QDate(2026, 12, 1), 3);
        // 12/02: no snapshot.
        writeDay(t, QDate(2026, 12, 3), 0);
        writeDay(t, QDate(2026, 12, 4), 5);
        {
            QFile damaged(t.path("BackUp/" + eraDateOf(QDate(2026, 12, 4)) + "/" + layoutfile::Beds));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("\x81\x20\r\n");
        }
        writeDay(t, QDate(2025, 12, 9), 7);  // before the range
        QDir().mkpath(t.path("BackUp/old")); // no day at all

        const QMap<QDate, int> counts = occupiedBedsByDay(t.ctx, QDate(2025, 12, 10), QDate(2026, 12, 10));
        QCOMPARE(counts, (QMap<QDate, int> {{QDate(2026, 12, 1), 3}, {QDate(2026, 12, 3), 0}}));
    }

    void movementsPerMonth()
    {
        const QList<HistoryEvent> events {
            at("2026/10/15 09:00:00", historykind::Admission),
            at("2026/10/20 10:00:00", historykind::DischargeKept),
            at("2026/12/01 11:00:00", historykind::Readmission),
            at("2026/12/05 12:00:00", historykind::DischargeErased),
            at("2026/12/06 13:00:00", historykind::RecordSave),
            at("2026/12/07 14:00:00", historykind::BedMove),
        };
        const QMap<QDate, MonthCounts> months = movementsByMonth(events, QDate(2026, 1, 1), QDate(2026, 12, 31));
        QCOMPARE(months.keys(), (QList<QDate> {QDate(2026, 10, 1), QDate(2026, 11, 1), QDate(2026, 12, 1)}));
        QCOMPARE(months.value(QDate(2026, 10, 1)), (MonthCounts {1, 1}));
        QCOMPARE(months.value(QDate(2026, 11, 1)), (MonthCounts {0, 0})); // a quiet month, not a gap
        QCOMPARE(months.value(QDate(2026, 12, 1)), (MonthCounts {1, 1}));
        QVERIFY(movementsByMonth({}, QDate(2026, 1, 1), QDate(2026, 12, 31)).isEmpty());
        // A range after the history began starts at its own first month.
        QCOMPARE(movementsByMonth(events, QDate(2026, 11, 15), QDate(2026, 12, 31)).firstKey(), QDate(2026, 11, 1));
    }

    // Worked by hand: who was in at each day's end, back from today's
    // census, summed per month; 稼働率 = days / (beds × days of the month),
    // 平均在院日数 = days / ((admissions + discharges) / 2).
    void monthFigures_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("now");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("beds");
        QTest::addColumn<QStringList>("expected");
        // 2 in now. 12/05-12/10: 2, 12/01-12/04: 1 (16 days in 10);
        // 11/20-11/30: 1 (11), 11/10-11/19: 2 (20), 11/01-11/09: 1 (9);
        // before: 1 a day. October and September have no move: no stay.
        QTest::newRow("a quarter, two quiet months")
            << QStringList {"2026/09/15|ベッド移動", "2026/11/10|入院", "2026/11/20|退院（保存）", "2026/12/05|入院"}
            << 2 << QDate(2026, 1, 1) << QDate(2026, 12, 10) << 4
            << QStringList {"2026/09: 0 0 30 30 25.0% －", "2026/10: 0 0 31 31 25.0% －",
                            "2026/11: 1 1 30 40 33.3% 40.0日", "2026/12: 1 0 10 16 40.0% 32.0日"};
        // In at the end of 12/02 only; the erasure takes the patient out,
        // the readmission counts as an admission.
        QTest::newRow("an erasure, a readmission, no beds set")
            << QStringList {"2026/12/02|入院", "2026/12/03|消去", "2026/12/04|再入院"} << 1 << QDate(2026, 1, 1)
            << QDate(2026, 12, 4) << 0 << QStringList {"2026/12: 2 0 4 2 － 2.0日"};
        // The board has nobody, the history misses the discharge: no day
        // counts below zero.
        QTest::newRow("a history that misses a discharge")
            << QStringList {"2026/12/02|入院"} << 0 << QDate(2026, 1, 1) << QDate(2026, 12, 3) << 10
            << QStringList {"2026/12: 1 0 3 0 0.0% 0.0日"};
        QTest::newRow("no history") << QStringList {} << 5 << QDate(2026, 1, 1) << QDate(2026, 12, 3) << 10
                                    << QStringList {};
        // From the range's first month on; the leap day counts.
        QTest::newRow("a range that starts after the history, over February")
            << QStringList {"2026/12/01|入院", "2028/02/10|退院（消去）"} << 0 << QDate(2028, 1, 1)
            << QDate(2028, 2, 29) << 1
            << QStringList {"2028/01: 0 0 31 31 100.0% －", "2028/02: 0 1 29 9 31.0% 18.0日"};
    }
    void monthFigures()
    {
        QFETCH(QStringList, events);
        QFETCH(int, now);
        QFETCH(QDate, from);
        QFETCH(QDate, today);
        QFETCH(int, beds);
        QFETCH(QStringList, expected);
        QCOMPARE(monthLines(velto::monthFigures(eventsOf(events), now, from, today), beds), expected);
    }

    // The beds the rate is measured against: the option, else those of the
    // numbered rooms; today's census counts the named beds.
    void bedsAndCensusFromToday()
    {
        test::TestContext t;
        t.makeFolders();
        QStringList beds, numbers;
        for (int i = 0; i < BoardModel::BedCount; ++i)
            beds << (i % 10 == 0 ? QStringLiteral("患者%1_一郎_昭和10年5月3日").arg(i) : QString());
        for (int i = 0; i < BoardModel::RoomCount; ++i)
            numbers << (i < 3 ? QString::number(101 + i) : i == 3 ? QStringLiteral("  ") : QString());
        QString error;
        QVERIFY2(textfile::writeLines(t.path("DB/" + layoutfile::Beds), beds, &error), qPrintable(error));
        QVERIFY(textfile::writeLines(t.path("DB/" + layoutfile::RoomNumbers), numbers, &error));
        const WardNow now = wardNow(t.ctx);
        QCOMPARE(now.inPatients, 24);
        QCOMPARE(now.numberedBeds, 3 * BoardModel::BedsPerRoom);
        QCOMPARE(availableBeds(0, now), 24);
        QCOMPARE(availableBeds(30, now), 30);
    }

    void heading_data()
    {
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("heading");
        QTest::newRow("both") << "さくら病院"
                              << "内科"
                              << "さくら病院　内科　病棟統計（2026/12/10現在）";
        QTest::newRow("no department") << " さくら病院 "
                                       << ""
                                       << "さくら病院　病棟統計（2026/12/10現在）";
        QTest::newRow("no facility yet") << ""
                                         << ""
                                         << "病棟統計（2026/12/10現在）";
    }
    void heading()
    {
        QFETCH(QString, hospital);
        QFETCH(QString, department);
        QFETCH(QString, heading);
        QCOMPARE(statisticsHeading(hospital, department, QDate(2026, 12, 10)), heading);
    }
};

QTEST_GUILESS_MAIN(TestWardStatistics)
#include "tst_wardstatistics.moc"
