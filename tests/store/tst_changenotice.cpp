// The notice another terminal reads from a change's notification: what it
// names survives the payload, and anything it cannot be sure of reads as
// "everything", never as "nothing".
#include <QtTest>

#include "store/changenotice.h"

using namespace velto;

class TestChangeNotice : public QObject {
    Q_OBJECT

private slots:
    void namedPartsSurvive()
    {
        ChangeNotice n;
        n.beds = {0, 17, 239};
        n.rooms = {2};
        n.records = {QStringLiteral("佐藤_一郎_昭和37年1月27日"), QStringLiteral("ｻﾄｳ_ｲﾁﾛｳ_昭和10年5月3日")};
        n.snapshots = {QStringLiteral("令和08年12月09日")};
        n.history = true;
        const ChangeNotice back = ChangeNotice::fromPayload(n.payload());
        QVERIFY(!back.everything);
        QCOMPARE(back.beds, n.beds);
        QCOMPARE(back.rooms, n.rooms);
        QCOMPARE(back.records, n.records);
        QCOMPARE(back.snapshots, n.snapshots);
        QVERIFY(back.history);
        QVERIFY(back.touchesSnapshots());
    }

    void doubtfulPayloadMeansEverything_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("empty (an earlier version)") << QString();
        QTest::newRow("not JSON") << "beds=3";
        QTest::newRow("cut short") << R"({"v":1,"beds":[3,)";
        QTest::newRow("an array") << "[3]";
        QTest::newRow("no version") << R"({"beds":[3]})";
        QTest::newRow("a later version") << R"({"v":2,"beds":[3]})";
        QTest::newRow("says everything") << R"({"v":1,"all":true})";
        QTest::newRow("a bed that is no number") << R"({"v":1,"beds":["3"]})";
        QTest::newRow("a bed that is no whole number") << R"({"v":1,"beds":[3.5]})";
        QTest::newRow("a record that is no text") << R"({"v":1,"records":[3]})";
        QTest::newRow("names nothing") << R"({"v":1})";
    }
    void doubtfulPayloadMeansEverything()
    {
        QFETCH(QString, payload);
        const ChangeNotice n = ChangeNotice::fromPayload(payload);
        QVERIFY(n.everything);
        QVERIFY(n.touchesSnapshots());
    }

    // PostgreSQL refuses a payload of 8000 bytes: a change naming more
    // than fits says everything instead, and is still sent.
    void tooLongForThePayloadSaysEverything()
    {
        ChangeNotice n;
        for (int i = 0; i < 300; ++i)
            n.records << QStringLiteral("患者%1_名前_昭和10年5月3日").arg(i);
        const QString payload = n.payload();
        QVERIFY(payload.toUtf8().size() < 8000);
        QVERIFY(ChangeNotice::fromPayload(payload).everything);

        ChangeNotice allBeds;
        for (int bed = 0; bed < 240; ++bed)
            allBeds.beds << bed;
        QCOMPARE(ChangeNotice::fromPayload(allBeds.payload()).beds.size(), 240); // a whole ward's beds fit
    }

    // Notices held back while the user decides add up: nothing named by
    // one of them is lost, and everything stays everything.
    void heldNoticesAddUp()
    {
        ChangeNotice held;
        ChangeNotice first;
        first.beds = {3, 5};
        ChangeNotice second;
        second.beds = {5, 6};
        second.snapshots = {QStringLiteral("令和08年12月09日")};
        held.merge(first);
        held.merge(second);
        QCOMPARE(held.beds, (QList<int> {3, 5, 6}));
        QVERIFY(held.touchesSnapshots());
        QVERIFY(!held.everything);
        held.merge(ChangeNotice::all());
        held.merge(first);
        QVERIFY(held.everything);
    }
};

QTEST_GUILESS_MAIN(TestChangeNotice)
#include "tst_changenotice.moc"
