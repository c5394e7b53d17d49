#include <QtTest>

#include "board/bedcensus.h"
#include "board/boardmodel.h"

using namespace velto;

namespace {
const QDate Today(2026, 12, 10);

// "o" occupied, "f" free, "r" reserved, "c" to clean, "x" closed; an
// occupied bed may carry "+r" (a reservation waits) and "@N" (planned to
// leave N days from today; "@-1" overdue).
struct Ward {
    BoardModel model;
    QList<BedFacts> facts;
    explicit Ward(const QStringList &beds)
    {
        facts.resize(BoardModel::BedCount);
        for (int bed = 0; bed < BoardModel::BedCount; ++bed)
            model.setBedEntry(bed, QStringLiteral("患者%1_太郎_昭和10年1月1日").arg(bed));
        for (int bed = 0; bed < beds.size(); ++bed) {
            const QString &b = beds.at(bed);
            BedFacts &f = facts[bed];
            if (!b.startsWith('o'))
                model.clearBed(bed);
            if (b.startsWith('r') || b.contains("+r"))
                f.reservation = {QStringLiteral("鈴木"), Today.addDays(1), QString()};
            if (b.startsWith('r'))
                f.status = BedStatus::Reserved;
            if (b.startsWith('c'))
                f.status = BedStatus::ToClean;
            if (b.startsWith('x'))
                f.status = BedStatus::Closed;
            if (b.contains('@'))
                f.plannedDischarge = Today.addDays(b.section('@', 1).section('+', 0, 0).toInt());
        }
    }
};
} // namespace

class TestBedCensus : public QObject {
    Q_OBJECT

private slots:
    // The counts by status and the forecast, beds given from bed 0; every
    // bed not given is occupied with no plan.
    void census_data()
    {
        QTest::addColumn<QStringList>("beds");
        QTest::addColumn<QList<int>>("counts"); // occupied, free, reserved, to clean, closed, tomorrow
        const int rest = BoardModel::BedCount;
        QTest::newRow("a full ward") << QStringList() << QList<int> {rest, 0, 0, 0, 0, 0};
        QTest::newRow("each status once") << QStringList {"f", "r", "c", "x"} << QList<int> {rest - 4, 1, 1, 1, 1, 1};
        QTest::newRow("planned today and tomorrow count")
            << QStringList {"o@0", "o@1", "o@2", "f"} << QList<int> {rest - 1, 1, 0, 0, 0, 3};
        QTest::newRow("an overdue plan does not count") << QStringList {"o@-1"} << QList<int> {rest, 0, 0, 0, 0, 0};
        QTest::newRow("a reservation waits for the bed leaving")
            << QStringList {"o@0+r", "o@1"} << QList<int> {rest, 0, 0, 0, 0, 1};
        QTest::newRow("a reserved free bed is not free tomorrow")
            << QStringList {"r", "r", "f"} << QList<int> {rest - 3, 1, 2, 0, 0, 1};
        QTest::newRow("occupied whatever the status says")
            << QStringList {"o", "o"} << QList<int> {rest, 0, 0, 0, 0, 0};
    }
    void census()
    {
        QFETCH(QStringList, beds);
        QFETCH(QList<int>, counts);
        const Ward w(beds);
        const WardCensus c = wardCensus(w.model, w.facts, Today);
        QCOMPARE((QList<int> {c.occupied, c.free, c.reserved, c.toClean, c.closed, c.tomorrowFree}), counts);
    }

    // The layout is the truth for occupancy: an occupied bed shows no
    // closed or to-clean status, keeps its reservation, and loses the status
    // it cannot have at the next save.
    void occupiedBedKeepsOnlyItsReservation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<int>("shownAndKept");
        QTest::newRow("closed") << int(BedStatus::Closed) << false << int(BedStatus::Free);
        QTest::newRow("to clean, reserved") << int(BedStatus::ToClean) << true << int(BedStatus::Reserved);
        QTest::newRow("reserved") << int(BedStatus::Reserved) << true << int(BedStatus::Reserved);
    }
    void occupiedBedKeepsOnlyItsReservation()
    {
        QFETCH(int, status);
        QFETCH(bool, reserved);
        QFETCH(int, shownAndKept);
        BedFacts f;
        f.status = BedStatus(status);
        f.closedReason = QStringLiteral("修理");
        if (reserved)
            f.reservation = {QStringLiteral("鈴木"), Today, QStringLiteral("個室希望")};
        QCOMPARE(int(shownStatus(true, f)), shownAndKept);
        const BedFacts kept = factsToKeep(true, f);
        QCOMPARE(int(kept.status), shownAndKept);
        QCOMPARE(kept.closedReason, QString());
        QCOMPARE(kept.reservation, f.reservation);
        // A free bed keeps what it was given.
        QVERIFY(factsToKeep(false, f) == f);
        QCOMPARE(int(shownStatus(false, f)), status);
    }

    void sameFamilyName()
    {
        BoardModel m;
        m.setBedEntry(3, QStringLiteral("佐藤_一郎_昭和10年1月1日"));
        m.setBedEntry(9, QStringLiteral("佐藤_花子_昭和20年1月1日"));
        m.setBedEntry(200, QStringLiteral("佐藤_次郎_昭和30年1月1日"));
        m.setBedEntry(4, QStringLiteral("鈴木_一郎_昭和10年1月1日"));
        QCOMPARE(sameFamilyNameBeds(m, 9), (QList<int> {3, 200}));
        QCOMPARE(sameFamilyNameBeds(m, 4), QList<int>());
        QCOMPARE(sameFamilyNameBeds(m, 5), QList<int>()); // a free bed
    }
};

QTEST_APPLESS_MAIN(TestBedCensus)
#include "tst_bedcensus.moc"
