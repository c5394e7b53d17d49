/*
 * Tests how a StoredRecord turns stored bytes into key/value lines and builds stored bytes from
 * lines. The rows in reads_data feed reads, which checks three things: the lines read, the numbers
 * of lines it could not decode, and the number of the line that stopped the reading. The helper
 * shown flattens the lines into one string, so a single compare checks both their order and their
 * content. fromLines checks the exact bytes built, that they read back the same, and that a
 * refused build leaves the target record untouched.
 */
#include <QtTest>

#include "store/storedrecord.h"

using namespace velto;

using Lines = QList<RecordLine>;
Q_DECLARE_METATYPE(Lines)

namespace {
// Joins the lines as "key=value" pairs with '|', so {001,a},{002,b} gives "001=a|002=b". An empty
// list gives an empty string, which is what the "empty" row expects.
QString shown(const Lines &lines)
{
    QStringList out;
    for (const RecordLine &l : lines)
        out << l.key + '=' + l.value;
    return out.join('|');
}
} // namespace

class TestStoredRecord : public QObject {
    Q_OBJECT

private slots:
    // How a record reads whatever wrote it: other line ends, a line that
    // does not decode, a line too short to hold a key.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<int>("tooShort");
        QTest::newRow("CR LF") << QByteArray("001:a\r\n002:b\r\n") << "001=a|002=b" << QList<int>() << 0;
        QTest::newRow("LF, a lone CR, no last line end")
            << QByteArray("001:a\n002:b\r003:c") << "001=a|002=b|003=c" << QList<int>() << 0;
        QTest::newRow("empty lines after the last field")
            << QByteArray("001:a\r\n\r\n\r\n") << "001=a" << QList<int>() << 0;
        QTest::newRow("code page 932") << QByteArray("003:\x8d\xb2\x93\xa1\x81\x60\r\n") << QStringLiteral("003=佐藤～")
                                       << QList<int>() << 0;
        QTest::newRow("a line that does not decode")
            << QByteArray("001:a\r\n002:\x82\r\n003:c\r\n") << "001=a|003=c" << QList<int> {2} << 0;
        QTest::newRow("a line too short ends the reading")
            << QByteArray("001:a\r\n01\r\n003:c\r\n") << "001=a" << QList<int>() << 2;
        QTest::newRow("an empty line between fields")
            << QByteArray("001:a\r\n\r\n003:c\r\n") << "001=a" << QList<int>() << 2;
        QTest::newRow("empty") << QByteArray() << QString() << QList<int>() << 0;
    }
    void reads()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, lines);
        QFETCH(QList<int>, unreadable);
        QFETCH(int, tooShort);
        const RecordReading r = StoredRecord::fromStoredForm(stored).read();
        QCOMPARE(shown(r.lines), lines);
        QCOMPARE(r.unreadable, unreadable);
        QCOMPARE(r.tooShort, tooShort);
    }

    // Lines in the order given, each ended by CR LF, in code page 932; a
    // value the code page cannot hold is refused by name and nothing made.
    void fromLines()
    {
        StoredRecord record;
        QString error;
        QVERIFY(StoredRecord::fromLines({{"003", QStringLiteral("佐藤")}, {"001", QStringLiteral("さとう～")}}, &record,
                                        &error));
        QCOMPARE(record.storedForm(), QByteArray("003:\x8d\xb2\x93\xa1\r\n001:\x82\xb3\x82\xc6\x82\xa4\x81\x60\r\n"));
        QCOMPARE(shown(record.read().lines), QStringLiteral("003=佐藤|001=さとう～"));

        // A copy of the built record, so the refused call below can be checked for leaving it
        // unchanged.
        StoredRecord refused = record;
        QVERIFY(!StoredRecord::fromLines({{"003", QStringLiteral("佐藤\U0001F600")}}, &refused, &error));
        QVERIFY2(error.contains(QStringLiteral("\U0001F600")), qPrintable(error));
        QCOMPARE(refused, record);
    }
};

// The tests need no application object.
QTEST_APPLESS_MAIN(TestStoredRecord)
#include "tst_storedrecord.moc"
