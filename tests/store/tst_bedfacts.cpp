#include <QtTest>

#include "store/bedfacts.h"

using namespace velto;

namespace {
BedFacts everyFact()
{
    BedFacts f;
    f.status = BedStatus::Reserved;
    f.reservation = {QStringLiteral("鈴木 花子"), QDate(2026, 12, 11), QStringLiteral("個室希望")};
    f.closedReason = QStringLiteral("修理");
    f.plannedDischarge = QDate(2026, 12, 24);
    f.todaysGoal = QStringLiteral("歩行練習");
    f.badges = {badge::Infection | badge::Breathing, QStringLiteral("MRSA"), QStringLiteral("車椅子")};
    return f;
}
} // namespace

class TestBedFacts : public QObject {
    Q_OBJECT

private slots:
    // Each bed's facts as one line of the ward's facts file (and the
    // database's column): what is written reads back as it was.
    void lineKeepsEveryFact_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("free") << int(BedStatus::Free);
        QTest::newRow("reserved") << int(BedStatus::Reserved);
        QTest::newRow("to clean") << int(BedStatus::ToClean);
        QTest::newRow("closed") << int(BedStatus::Closed);
    }
    void lineKeepsEveryFact()
    {
        QFETCH(int, status);
        BedFacts f = everyFact();
        f.status = BedStatus(status);
        BedFacts back;
        QVERIFY(parseBedFactsLine(bedFactsLine(f), &back));
        QVERIFY(back == f);
    }

    void writtenLine()
    {
        QCOMPARE(bedFactsLine(BedFacts()), QString()); // a free bed without a plan: an empty line
        BedFacts closed;
        closed.status = BedStatus::Closed;
        closed.closedReason = QStringLiteral("水漏れ\t修理待ち\r\n");
        QCOMPARE(bedFactsLine(closed), QStringLiteral("使用不可\t\t\t\t水漏れ 修理待ち  "));
        QCOMPARE(bedFactsLine(everyFact()),
                 QStringLiteral("予約\t鈴木 花子\t20261211\t個室希望\t修理\t20261224\t歩行練習\t17\tMRSA\t車椅子"));
    }

    // A line no version wrote is refused; a later version's extra fields
    // and badges are passed over.
    void readsOnlyWhatItKnows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("read");
        QTest::addColumn<unsigned>("badges");
        QTest::newRow("empty") << QString() << true << 0u;
        QTest::newRow("an unknown status") << QStringLiteral("満床") << false << 0u;
        QTest::newRow("a date that is none") << QStringLiteral("予約\t鈴木\t20261332") << false << 0u;
        QTest::newRow("a short date") << QStringLiteral("\t\t\t\t\t2026121") << false << 0u;
        QTest::newRow("badges not a number") << QStringLiteral("\t\t\t\t\t\t\tx") << false << 0u;
        QTest::newRow("a later version's fields") << QStringLiteral("\t\t\t\t\t\t\t2\t\t\tnext\tmore") << true << 2u;
        QTest::newRow("a later version's badge") << QStringLiteral("\t\t\t\t\t\t\t66") << true << 2u;
    }
    void readsOnlyWhatItKnows()
    {
        QFETCH(QString, line);
        QFETCH(bool, read);
        QFETCH(unsigned, badges);
        BedFacts f = everyFact();
        QCOMPARE(parseBedFactsLine(line, &f), read);
        if (read)
            QCOMPARE(f.badges.flags, badges);
        else
            QVERIFY(f == everyFact()); // untouched
    }
};

QTEST_APPLESS_MAIN(TestBedFacts)
#include "tst_bedfacts.moc"
