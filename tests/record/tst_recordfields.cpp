/*
 * Checks the static table of record fields and the views built on it: write order, known and
 * reserved keys, each field's control name, length limit, kind, tab and input mode, numbered line
 * groups, list vocabularies, tab captions, the names a save reports as changed, and a new record's
 * contents. recordFields, recordField, recordFieldByObjectName, recordLineGroup and
 * recordListItems all read the same table, so several slots cross-check one view against another.
 * The counts 237 fields, 234 controls and 21 tabs recur throughout.
 */
#include <QSet>
#include <QtTest>

#include "record/recordfields.h"

using namespace velto;

class TstRecordFields : public QObject {
    Q_OBJECT

    static QStringList keys(int from, int to)
    {
        QStringList l;
        // Pads each number to three digits with zeros and includes both ends, so keys(53, 55)
        // gives 053, 054, 055.
        for (int n = from; n <= to; ++n)
            l << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        return l;
    }

private slots:
    void writeOrder()
    {
        // The order is not sorted: 224 and 225 follow 052, the ten A keys follow 109, and 110, 111
        // and 218 never appear.
        QStringList expected = keys(0, 52);
        expected << "224"
                 << "225" << keys(53, 109);
        // Two-digit padding, so the run is A01 to A10.
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
        expected << keys(112, 217) << keys(219, 223) << "300"
                 << "301"
                 << "302"
                 << "400";
        // 53 + 2 + 57 + 10 + 106 + 5 + 4 = 237. Checking this first tells a slip in the expected
        // list apart from a wrong recordWriteOrder.
        QCOMPARE(expected.size(), 237);
        QCOMPARE(recordWriteOrder(), expected);
        QCOMPARE(recordFields().size(), 237);
    }

    void reservedAndUnknownKeys()
    {
        // Reserved keys, an out-of-range number, a lower-case or eleventh A key, a two-digit key
        // and an empty key all give null. The key itself is the failure message.
        for (const char *k : {"110", "111", "218", "999", "a01", "A11", "00", ""})
            QVERIFY2(!recordField(k), k);
        // Only 110 and 111 are asserted reserved here; 112 is an ordinary field.
        QVERIFY(isReservedRecordKey("110"));
        QVERIFY(isReservedRecordKey("111"));
        QVERIFY(!isReservedRecordKey("112"));
    }

    void objectNamesUnique()
    {
        QSet<QString> names;
        for (const auto &f : recordFields()) {
            // Fields with no control (the save stamp) have no object name to look up.
            if (!f.hasControl())
                continue;
            QVERIFY2(!names.contains(f.objectName()), qPrintable(f.objectName()));
            names.insert(f.objectName());
            // Compared by address: the lookup must return the table's own entry.
            QCOMPARE(recordFieldByObjectName(f.objectName()), &f);
        }
        QCOMPARE(names.size(), 234); // every key but the three save-stamp keys
    }

    void field_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("inputMode");
        // QTest columns hold the enums as int, so both sides are cast the same way.
        const int text = int(FieldKind::Text), editable = int(FieldKind::EditableList);
        const int off = int(InputMode::Off), hira = int(InputMode::Hiragana), def = int(InputMode::Default);
        QTest::newRow("patient id") << "000"
                                    << "txtID" << 26 << text << 0 << off;
        QTest::newRow("family name") << "003"
                                     << "txtNameKanji" << 0 << text << 0 << hira;
        QTest::newRow("sex") << "005"
                             << "cmbSeibetu" << 0 << editable << 0 << def;
        QTest::newRow("age") << "006"
                             << "cmbNenrei" << 0 << int(FieldKind::AgeList) << 0 << def;
        QTest::newRow("era") << "007"
                             << "cmbYmd1" << 0 << editable << 0 << def;
        QTest::newRow("day") << "010"
                             << "cmbYmd4" << 0 << int(FieldKind::FixedList) << 0 << def;
        // The object-name prefix does not set the kind: cmbZyu3 is a Text field limited to 37. A
        // maxLength of 0 appears on lists and also on the family-name text field.
        QTest::newRow("address 2 is a text box") << "017"
                                                 << "cmbZyu3" << 37 << text << 0 << hira;
        QTest::newRow("diagnosis 0") << "022"
                                     << "txtShindan_0" << 28 << text << 1 << hira;
        QTest::newRow("medication 17") << "050"
                                       << "txtNaifukuyaku_17" << 28 << text << 3 << hira;
        // Key 225 sits on tab 4 with the other vital signs, as its place right after 052 in the
        // write order suggests.
        QTest::newRow("avg bp") << "225"
                                << "txtKetuatu4" << 3 << text << 4 << off;
        QTest::newRow("temperature") << "053"
                                     << "txtTaion" << 4 << text << 4 << off;
        QTest::newRow("paralysis") << "072"
                                   << "cmbMasui" << 0 << editable << 8 << def;
        QTest::newRow("equipment 1") << "079"
                                     << "cmbKiguAri_1" << 59 << text << 9 << hira;
        QTest::newRow("progress 29") << "109"
                                     << "txtKeireki_29" << 28 << text << 10 << hira;
        QTest::newRow("progress 30") << "A01"
                                     << "txtKeireki_30" << 28 << text << 10 << hira;
        QTest::newRow("progress 39") << "A10"
                                     << "txtKeireki_39" << 28 << text << 10 << hira;
        QTest::newRow("key person 0") << "112"
                                      << "txtPerson_0" << 28 << text << 11 << hira;
        QTest::newRow("remarks 26") << "173"
                                    << "txtMemo_26" << 59 << text << 13 << hira;
        QTest::newRow("rehab") << "194"
                               << "comRehabiri" << 0 << editable << 17 << def;
        QTest::newRow("oxygen 3") << "217"
                                  << "txtKanKokyu_3" << 58 << text << 20 << hira;
        QTest::newRow("resp notes 0") << "219"
                                      << "txtKanKokyuMemo_0" << 58 << text << 20 << hira;
        QTest::newRow("photo") << "400"
                               << "txtPathKao" << 0 << int(FieldKind::PhotoPath) << 0 << def;
    }
    void field()
    {
        QFETCH(QString, key);
        QFETCH(QString, objectName);
        QFETCH(int, maxLength);
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(int, inputMode);
        const RecordField *f = recordField(key);
        QVERIFY(f);
        QCOMPARE(f->objectName(), objectName);
        QCOMPARE(f->maxLength, maxLength);
        QCOMPARE(int(f->kind), kind);
        QCOMPARE(f->tab, tab);
        QCOMPARE(int(f->inputMode), inputMode);
    }

    void saveStampHasNoControl()
    {
        // Each stamp key is a real field, but has no control and tab -1, the one negative tab that
        // tabs() allows.
        for (const char *k : {"300", "301", "302"}) {
            QVERIFY(recordField(k));
            QVERIFY(!recordField(k)->hasControl());
            QCOMPARE(recordField(k)->tab, -1);
        }
    }

    // Each group's lines are 0..n-1 with no gap, so the window can lay them out by index.
    void lineGroups_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("lines");
        QTest::newRow("txtShindan") << "txtShindan" << 3;
        QTest::newRow("txtKioureki") << "txtKioureki" << 8;
        QTest::newRow("txtNaifukuyaku") << "txtNaifukuyaku" << 18;
        QTest::newRow("txtKansenMemo") << "txtKansenMemo" << 5;
        QTest::newRow("txtMasuiMemo") << "txtMasuiMemo" << 5;
        QTest::newRow("cmbKiguAri") << "cmbKiguAri" << 2;
        QTest::newRow("txtKeireki") << "txtKeireki" << 40;
        QTest::newRow("txtMondaiten") << "txtMondaiten" << 27;
        QTest::newRow("txtKanKokyuMemo") << "txtKanKokyuMemo" << 5;
    }
    void lineGroups()
    {
        QFETCH(QString, control);
        QFETCH(int, lines);
        const auto group = recordLineGroup(control);
        QCOMPARE(group.size(), lines);
        // Position and stored index must agree for every entry, which rules out gaps, duplicates
        // and misordering. For example, txtKeireki has 40 entries indexed 0 to 39.
        for (int i = 0; i < group.size(); ++i)
            QCOMPARE(group[i]->index, i);
    }

    void listItems_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("year") << "cmbYmd2" << 99 << "1年"
                              << "99年";
        QTest::newRow("month") << "cmbYmd3" << 12 << "1月"
                               << "12月";
        QTest::newRow("day") << "cmbYmd4" << 31 << "1日"
                             << "31日";
        QTest::newRow("age") << "cmbNenrei" << 120 << "1歳"
                             << "120歳";
        QTest::newRow("prefecture") << "cmbZyu1" << 47 << "北海道"
                                    << "沖縄県";
        QTest::newRow("rh") << "cmbRH" << 2 << "＋"
                            << "－";
        QTest::newRow("paralysis") << "cmbMasui" << 2 << "あり"
                                   << "なし";
        QTest::newRow("hygiene") << "cmbKanSeiketu" << 12 << "入浴(介助)"
                                 << "その他";
        QTest::newRow("skin") << "cmbKanHifu" << 13 << "発赤"
                              << "その他";
        QTest::newRow("communication") << "comkanKomunication" << 7 << "話すことができない"
                                       << "その他";
        // A text control has no vocabulary, so count is 0 and first/last are never compared.
        QTest::newRow("text box") << "txtID" << 0 << QString() << QString();
    }
    void listItems()
    {
        QFETCH(QString, control);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList items = recordListItems(control);
        QCOMPARE(items.size(), count);
        // first() and last() on an empty QStringList are undefined, so they are only compared when
        // items are expected.
        if (count) {
            QCOMPARE(items.first(), first);
            QCOMPARE(items.last(), last);
        }
    }

    // Every list field of the table has its vocabulary.
    void everyListHasItems()
    {
        for (const auto &f : recordFields()) {
            const bool isList
                = f.kind == FieldKind::EditableList || f.kind == FieldKind::FixedList || f.kind == FieldKind::AgeList;
            // Checked both ways: every list kind must have items, and every other kind must have
            // none.
            QCOMPARE(!recordListItems(f.control).isEmpty(), isList);
        }
    }

    void tabs()
    {
        QCOMPARE(recordTabs().size(), 21);
        // Captions keep their padding spaces and half-width katakana as stored; only the
        // changed-field names tidy them, as everyFieldNamedByItsTab requires.
        QCOMPARE(recordTabs()[2].caption, QStringLiteral(" 既往歴  "));
        QCOMPARE(recordTabs()[4].caption, QStringLiteral("　最終ﾊﾞｲﾀﾙｻｲﾝ"));
        QCOMPARE(recordTabs()[11].frame, QStringLiteral("家族背景（ｷｰﾊﾟｰｿﾝ）"));
        // -1 is for fields without a control; every other field must be on one of tabs 0 to 20.
        for (const auto &f : recordFields())
            QVERIFY(f.tab >= -1 && f.tab < 21);
    }

    // What a save changed, by the tab and caption the nurse sees: each once,
    // in the fields' order; who saved and when is not one of them, and no
    // field is a bare "/" or "備考".
    void changedFieldNames_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing") << QStringList {} << QStringList {};
        QTest::newRow("the family name") << QStringList {"003"} << QStringList {"個人情報：氏名"};
        QTest::newRow("the sex, its caption spaced out") << QStringList {"005"} << QStringList {"個人情報：性別"};
        // Two lines of the same note group give one name, not one per key.
        QTest::newRow("two lines of one note") << QStringList {"121", "140"} << QStringList {"問題点"};
        QTest::newRow("the second address line, named by the first")
            << QStringList {"017"} << QStringList {"個人情報：住所"};
        QTest::newRow("the postcode's second part") << QStringList {"014"} << QStringList {"個人情報：郵便番号"};
        QTest::newRow("the emergency contact's number")
            << QStringList {"019"} << QStringList {"個人情報：緊急連絡先（TEL）"};
        // Keys are set out of order, yet names come back in field order, so the photo key 400
        // comes last.
        QTest::newRow("name, note, picture")
            << QStringList {"400", "121", "003"} << QStringList {"個人情報：氏名", "問題点", "個人情報：顔写真"};
        QTest::newRow("only the save stamp") << QStringList {"300", "301", "302"} << QStringList {};
        QTest::newRow("the diastolic value after its \"/\"")
            << QStringList {"052"} << QStringList {"最終バイタルサイン：血圧"};
        // 051 and 052 share one name and 224 and 225 share another, so four keys give two names.
        QTest::newRow("both blood pressures")
            << QStringList {"051", "052", "224", "225"}
            << QStringList {"最終バイタルサイン：血圧", "最終バイタルサイン：平均血圧"};
        QTest::newRow("the pulse's rhythm, without a caption of its own")
            << QStringList {"055"} << QStringList {"最終バイタルサイン：脈拍"};
        QTest::newRow("notes of two tabs, each named by its tab")
            << QStringList {"060", "066", "074"} << QStringList {"感染症：備考", "アレルギー：備考", "麻痺：備考"};
        QTest::newRow("a tab of one note: the tab alone") << QStringList {"022"} << QStringList {"診断名"};
        QTest::newRow("a half-width frame caption") << QStringList {"113"} << QStringList {"キーパーソン"};
        QTest::newRow("the same caption on two tabs")
            << QStringList {"175", "181"} << QStringList {"食事状態：患者の状態", "排泄状態：患者の状態"};
        QTest::newRow("a unit kept as it is")
            << QStringList {"214"} << QStringList {"呼吸管理：㍑/分・サイズ最終交換日等"};
        QTest::newRow("the spaced-out tab") << QStringList {"070"} << QStringList {"障害：聴力"};
    }
    void changedFieldNames()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, names);
        // newPatientRecord is the baseline, so the only differences are the keys set to the marker
        // value. This includes 072, whose default "なし" differs from the marker.
        PatientRecord before = newPatientRecord();
        PatientRecord after = before;
        for (const QString &key : keys)
            after.setValue(key, QStringLiteral("変更"));
        QCOMPARE(velto::changedFieldNames(before, after), names);
    }

    // Every field a nurse can change, alone: one name, led by its tab,
    // never a bare caption, in full-width katakana without padding.
    void everyFieldNamedByItsTab()
    {
        for (const RecordField &f : recordFields()) {
            // Save-stamp keys are never reported, as the "only the save stamp" row shows.
            if (f.kind == FieldKind::SaveStamp)
                continue;
            PatientRecord before = newPatientRecord();
            PatientRecord after = before;
            after.setValue(f.key, QStringLiteral("変更"));
            const QStringList names = velto::changedFieldNames(before, after);
            QCOMPARE(names.size(), 1);
            const QString name = names.first();
            QVERIFY2(name.startsWith(recordTabName(f.tab)), qPrintable(f.key + ": " + name));
            // The tab alone, or the tab and a caption that says something.
            QVERIFY2(name == recordTabName(f.tab) || name.contains(QStringLiteral("：")),
                     qPrintable(f.key + ": " + name));
            // indexOf gives -1 when there is no full-width colon, so mid(0) yields the whole name,
            // which must then be the tab name.
            const QString caption = name.mid(name.indexOf(QStringLiteral("：")) + 1);
            // The empty entry catches a name that ends right after its colon.
            for (const QString &bare : QStringList {"/", "-", "〒", "最終", "平均", ""})
                QVERIFY2(caption != bare, qPrintable(f.key + ": " + name));
            // 0xFF61 to 0xFF9F is the half-width katakana and punctuation range of Unicode's
            // Halfwidth and Fullwidth Forms block; any such character or any whitespace fails.
            for (const QChar c : name)
                QVERIFY2(!c.isSpace() && (c.unicode() < 0xFF61 || c.unicode() > 0xFF9F),
                         qPrintable(f.key + ": " + name));
        }
    }

    void newRecord()
    {
        const PatientRecord r = newPatientRecord();
        QCOMPARE(r.values().size(), 237);
        for (const auto &key : recordWriteOrder())
            QCOMPARE(r.value(key), key == "072" ? QStringLiteral("なし") : QString());
    }
};

QTEST_GUILESS_MAIN(TstRecordFields)
#include "tst_recordfields.moc"
