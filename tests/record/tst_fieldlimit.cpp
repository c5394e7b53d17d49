/*
 * Data-driven Qt tests for two field-length helpers. keepWithinLimit trims an edit that went over
 * a limit and reports the text kept, where the cursor lands and how many UTF-16 units were cut.
 * charactersLeftNotice gives a remaining-characters notice only near the limit. Each _data slot
 * builds a table, and the slot of the same name fetches its rows by column name.
 */
#include <QtTest>

#include "record/fieldlimit.h"

using namespace velto;

class TestFieldLimit : public QObject {
    Q_OBJECT
private slots:
    // What stays of an edit that went past the limit: the end of the input
    // goes, the text after the cursor stays, the cursor follows the input.
    void editKeptWithinLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCursor");
        QTest::addColumn<int>("cut");
        QTest::newRow("within the limit") << "abc" << 3 << 5 << "abc" << 3 << 0;
        QTest::newRow("no limit") << "abcdef" << 6 << 0 << "abcdef" << 6 << 0;
        QTest::newRow("typed at the full line") << "abcdX" << 5 << 4 << "abcd" << 4 << 1;
        QTest::newRow("40 pasted into 28") << QString(40, 'x') << 40 << 28 << QString(28, 'x') << 28 << 12;
        // Nine units against a limit of 6 is three over, so the three units just before cursor 7
        // ("345") go. That leaves "ab12cd", with the cursor pulled back from 7 to 4.
        QTest::newRow("pasted in the middle") << "ab12345cd" << 7 << 6 << "ab12cd" << 4 << 3;
        // Five UTF-16 units, two over the limit. Cutting two units back from cursor 5 would take
        // "c" and split the surrogate pair, so the cut grows to three and leaves "ab".
        QTest::newRow("a surrogate pair whole") << QStringLiteral("ab\U00020BB7c") << 5 << 3 << "ab" << 2 << 3;
        // With the cursor at 0 there is no input before it to remove, so the excess comes off the
        // end: 6 - 4 = 2 units cut.
        QTest::newRow("too long before the edit") << "abcdef" << 0 << 4 << "abcd" << 0 << 2;
    }
    void editKeptWithinLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QFETCH(int, keptCursor);
        QFETCH(int, cut);
        const LimitedEdit e = keepWithinLimit(text, cursor, limit);
        QCOMPARE(e.text, kept);
        QCOMPARE(e.cursor, keptCursor);
        QCOMPARE(e.cut, cut);
        // Checked on every row whatever the expected columns say; a limit of 0 or less means no
        // limit, so the check is skipped then.
        QVERIFY(limit <= 0 || e.text.size() <= limit);
    }

    void charactersLeftShownNearTheLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("notice");
        QTest::newRow("far from it") << 10 << 28 << QString();
        // 28 - 23 = 5 left gives a notice and 0 left still gives one, while 18 left gives none; a
        // limit of 0 never gives one.
        QTest::newRow("five left") << 23 << 28 << QStringLiteral("残り5文字");
        QTest::newRow("full") << 28 << 28 << QStringLiteral("残り0文字");
        QTest::newRow("no limit") << 100 << 0 << QString();
    }
    void charactersLeftShownNearTheLimit()
    {
        QFETCH(int, length);
        QFETCH(int, limit);
        QFETCH(QString, notice);
        QCOMPARE(charactersLeftNotice(length, limit), notice);
    }
};

QTEST_MAIN(TestFieldLimit)
#include "tst_fieldlimit.moc"
