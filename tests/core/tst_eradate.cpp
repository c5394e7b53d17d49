/*
 * Data-driven tests for the Japanese era date text. Each nowDate row pins the run's clock to one
 * day and checks what eraDateToday gives. Each waDate row passes a date string to
 * eraDateFromCompact. Most rows sit on the two sides of an era change, so a boundary that is off
 * by one day fails at once.
 */
#include <QtTest>

#include "core/eradate.h"
#include "support/testcontext.h"

using namespace velto;

class TestEraDate : public QObject {
    Q_OBJECT
private slots:
    void nowDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("era");
        // The era year is padded to two digits: 1989-01-08 is year 1 of its era and prints as 01.
        QTest::newRow("last Showa day") << QDate(1989, 1, 7) << "昭和64年01月07日";
        QTest::newRow("first Heisei day") << QDate(1989, 1, 8) << "平成01年01月08日";
        QTest::newRow("2006-12-03") << QDate(2006, 12, 3) << "平成18年12月03日";
        QTest::newRow("last Heisei day") << QDate(2019, 4, 30) << "平成31年04月30日";
        QTest::newRow("first Reiwa day") << QDate(2019, 5, 1) << "令和01年05月01日";
        QTest::newRow("Taisho start") << QDate(1912, 7, 30) << "大正01年07月30日";
        QTest::newRow("Meiji end") << QDate(1912, 7, 29) << "明治45年07月29日";
        QTest::newRow("Showa start") << QDate(1926, 12, 25) << "昭和01年12月25日";
    }
    void nowDate()
    {
        QFETCH(QDate, today);
        QFETCH(QString, era);
        test::TestContext t;
        // 23:59 rather than midnight shows that the row's era covers the whole day.
        t.clock.set(QDateTime(today, QTime(23, 59)));
        QCOMPARE(eraDateToday(t.ctx), era);
        // Eleven characters: two for the era, two year digits, 年, two month digits, 月, two day
        // digits and 日.
        QCOMPARE(era.size(), 11);
    }

    void waDate_data()
    {
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << "20061203"
                               << "平成18年12月03日";
        QTest::newRow("7 chars") << "2006120"
                                 << "";
        QTest::newRow("9 chars") << "200612031"
                                 << "";
        // Eight digits that make no real date come back in slash form; any other length gives an
        // empty string.
        QTest::newRow("not a date") << "20060230"
                                    << "2006/02/30";
    }
    void waDate()
    {
        QFETCH(QString, compact);
        QFETCH(QString, expected);
        test::TestContext t;
        QCOMPARE(eraDateFromCompact(compact), expected);
    }
};

QTEST_GUILESS_MAIN(TestEraDate)
#include "tst_eradate.moc"
