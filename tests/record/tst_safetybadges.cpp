#include <QtTest>

#include "record/recordfields.h"
#include "record/recordfile.h"
#include "record/safetybadges.h"

using namespace velto;

namespace {
// "058=MRSA|064=あり": the fields a case sets on a new record.
PatientRecord recordWith(const QString &fields)
{
    PatientRecord r = newPatientRecord();
    for (const QString &f : fields.split('|', Qt::SkipEmptyParts))
        r.setValue(f.section('=', 0, 0), f.section('=', 1));
    return r;
}
} // namespace

class TestSafetyBadges : public QObject {
    Q_OBJECT

private slots:
    // Each rule of the table, the values it must not take, and a record with none.
    void badgesFromTheRecord_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("infection");
        QTest::addColumn<QString>("movingAid");
        const QString none;
        QTest::newRow("an empty record") << none << 0u << none << none;
        QTest::newRow("infection named") << "058=MRSA" << unsigned(badge::Infection) << "MRSA" << none;
        QTest::newRow("infection named, spaces around") << "058= HBV " << unsigned(badge::Infection) << "HBV" << none;
        for (const char *no : {"なし", "無し", "無", "陰性", "－", "-", "輸血歴", " なし "})
            QTest::addRow("infection %s", no) << QStringLiteral("058=") + QString::fromUtf8(no) << 0u << none << none;
        QTest::newRow("allergy あり") << "064=あり" << unsigned(badge::Allergy) << none << none;
        QTest::newRow("allergy なし") << "064=なし" << 0u << none << none;
        QTest::newRow("nil by mouth") << "175=禁食" << unsigned(badge::NilByMouth) << none << none;
        QTest::newRow("another diet") << "175=常食" << 0u << none << none;
        QTest::newRow("moving: partial help, aid in the tooltip")
            << "192=部分介助|193=車椅子" << unsigned(badge::MovingAid) << none << "車椅子";
        QTest::newRow("moving: full help") << "192=全介助" << unsigned(badge::MovingAid) << none << none;
        QTest::newRow("moving: on their own") << "192=自立" << 0u << none << none;
        QTest::newRow("paralysis") << "072=あり" << unsigned(badge::MovingAid) << none << none;
        QTest::newRow("the paralysis default") << "072=なし" << 0u << none << none;
        QTest::newRow("breathing care") << "212=あり" << unsigned(badge::Breathing) << none << none;
        QTest::newRow("every badge") << "058=MRSA|064=あり|175=禁食|192=全介助|193=ｽﾄﾚｯﾁｬｰ|212=あり" << badge::All
                                     << "MRSA"
                                     << "ｽﾄﾚｯﾁｬｰ";
    }
    void badgesFromTheRecord()
    {
        QFETCH(QString, fields);
        QFETCH(unsigned, flags);
        QFETCH(QString, infection);
        QFETCH(QString, movingAid);
        const SafetyBadges b = badgesOf(recordWith(fields));
        QCOMPARE(b.flags, flags);
        QCOMPARE(b.infection, infection);
        QCOMPARE(b.movingAid, movingAid);
    }

    // A damaged record: the badges of the lines that decoded, the rest not shown.
    void damagedRecordShowsWhatItRead()
    {
        // 058:MRSA, 064: a lead byte alone, 212:あり
        const StoredRecord stored = StoredRecord::fromStoredForm("058:MRSA\r\n064:\x82\r\n212:\x82\xa0\x82\xe8\r\n");
        QCOMPARE(stored.read().unreadable, QList<int> {2});
        const SafetyBadges b = badgesOf(decodePatientRecord(stored));
        QCOMPARE(b.flags, unsigned(badge::Infection | badge::Breathing));
        QCOMPARE(b.infection, QStringLiteral("MRSA"));
    }

    // The legend names every badge the rules can give, in the table's order.
    void everyRuleHasAName()
    {
        unsigned seen = 0, last = 0;
        for (const BadgeRule &rule : badgeRules()) {
            QVERIFY(!badgeName(rule.badge).isEmpty());
            QVERIFY(recordField(rule.key));
            QVERIFY2(rule.badge >= last, "rules out of the shown order");
            last = rule.badge;
            seen |= rule.badge;
        }
        QCOMPARE(seen, badge::All);
    }
};

QTEST_APPLESS_MAIN(TestSafetyBadges)
#include "tst_safetybadges.moc"
