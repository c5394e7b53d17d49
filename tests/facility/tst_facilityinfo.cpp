/*
 * Tests how the facility details are saved, loaded, checked and accepted by the OK action. Each
 * test gets a fresh TestContext whose prompter records every dialog. saveFacilityInfo writes nine
 * "NNN:value" lines. loadFacilityInfo reads them back into a FacilityInfo. checkFacilityInfo
 * returns the first refusal as a message plus the box to focus. facilityOk chains authority,
 * check, prompt and save, and reports whether the form may close and which box to focus.
 */
#include <QFile>
#include <QtTest>

#include "core/textfile.h"
#include "facility/facilityinfo.h"
#include "store/errorlog.h"
#include "support/files.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {

// A file that cannot be opened yields "<missing>" rather than empty bytes, so a byte comparison
// against expected content fails visibly instead of matching an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY2 returns only from this helper, so the calling test keeps running after a failed write,
// though QtTest has already recorded the failure.
void putLines(const QString &path, const QStringList &lines)
{
    QString error;
    QVERIFY2(textfile::writeLines(path, lines, &error), qPrintable(error));
}

// Every required field is filled and address2, fax and mail are empty, so this passes
// checkFacilityInfo unchanged (the "valid" row). zip1 has three characters and zip2 four, which
// the length checks demand. Each test alters only the fields it is about.
FacilityInfo validInfo()
{
    FacilityInfo i;
    i.hospitalName = QStringLiteral("市立中央病院");
    i.departmentName = QStringLiteral("内科病棟");
    i.zip1 = QStringLiteral("123");
    i.zip2 = QStringLiteral("4567");
    i.address1 = QStringLiteral("東京都千代田区１－２－３");
    i.address2 = QString();
    i.tel = QStringLiteral("03-1234-5678");
    i.fax = QString();
    i.mail = QString();
    return i;
}

} // namespace

class TstFacilityInfo : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsValuesAsTyped()
    {
        TestContext t;
        t.makeFolders();
        FacilityInfo in = validInfo();
        in.hospitalName = QStringLiteral(" 市立病院 "); // spaces are part of the value
        in.address2 = QStringLiteral("ﾋﾞﾙ3階");
        in.fax = QStringLiteral("03-0000-0000");
        in.mail = QStringLiteral("ward@example.jp");
        QVERIFY(saveFacilityInfo(t.ctx, in));
        QVERIFY(facilityFileExists(t.ctx));

        QByteArray expected;
        QString error;
        // The expected file lists keys 001 to 009 in field order, then a colon and the value
        // untrimmed, with CRLF after every line including the last. It is encoded by
        // textfile::encode, so layout and encoding are both checked. Example: " 市立病院 " becomes
        // "001: 市立病院 " with both spaces.
        QVERIFY(textfile::encode(QStringLiteral("001: 市立病院 \r\n002:内科病棟\r\n003:123\r\n004:4567\r\n"
                                                "005:東京都千代田区１－２－３\r\n006:ﾋﾞﾙ3階\r\n007:03-1234-5678\r\n"
                                                "008:03-0000-0000\r\n009:ward@example.jp\r\n"),
                                 &expected, &error));
        QCOMPARE(fileBytes(test::facilityFile(t.ctx.appDir)), expected);

        FacilityInfo out;
        out.fax = QStringLiteral("stale"); // must be emptied first
        QVERIFY(loadFacilityInfo(t.ctx, &out));
        // All nine fields come back equal, including the half-width kana and the surrounding
        // spaces, and the stale fax has been replaced.
        QVERIFY(out == in);
        QVERIFY(t.prompter.asked.isEmpty());
    }

    void readsAnyOrderIgnoresUnknownKeys()
    {
        TestContext t;
        t.makeFolders();
        // Keys are matched by the first three characters and the value is taken from the fifth
        // onward. So "003X123" sets zip1 to "123", a repeated 001 keeps the later value, and the
        // unknown key 999 is skipped without complaint.
        putLines(test::facilityFile(t.ctx.appDir),
                 {QStringLiteral("007:03-1"), QStringLiteral("999:ignored"), QStringLiteral("001:first"),
                  QStringLiteral("001:second"), QStringLiteral("003X123")}); // 4th character is not looked at
        FacilityInfo info;
        QVERIFY(loadFacilityInfo(t.ctx, &info));
        QCOMPARE(info.tel, QStringLiteral("03-1"));
        QCOMPARE(info.hospitalName, QStringLiteral("second"));
        QCOMPARE(info.zip1, QStringLiteral("123"));
        // A key absent from the file leaves its field empty rather than failing the load.
        QVERIFY(info.departmentName.isEmpty());
        QVERIFY(t.prompter.asked.isEmpty());
    }

    void missingFileGivesEmptyFields()
    {
        TestContext t;
        t.makeFolders();
        FacilityInfo info = validInfo();
        // A missing file is not an error: the load succeeds and clears every field, even though
        // info started filled.
        QVERIFY(loadFacilityInfo(t.ctx, &info));
        QVERIFY(info == FacilityInfo());
        // Loading never creates the file.
        QVERIFY(!facilityFileExists(t.ctx));
    }

    void shortLineStopsWithReport()
    {
        TestContext t;
        t.makeFolders();
        // The empty second line is too short to hold a key, so the load fails there.
        putLines(test::facilityFile(t.ctx.appDir), {QStringLiteral("001:A"), QString(), QStringLiteral("002:B")});
        FacilityInfo info;
        QVERIFY(!loadFacilityInfo(t.ctx, &info));
        // Fields read before the bad line are kept and later lines are not read.
        QCOMPARE(info.hospitalName, QStringLiteral("A"));
        QVERIFY(info.departmentName.isEmpty());
        QCOMPARE(t.prompter.texts(), QStringList {unexpectedErrorText()});
        // The failure is written to log/error.log under the name "bigin.getShisetuInfo()" as well
        // as shown once as the unexpected-error text.
        QVERIFY(fileBytes(t.path("log/error.log")).contains("bigin.getShisetuInfo()"));
    }

    // Each row sets up to two fields on validInfo, where an empty name means no change, and gives
    // the expected message and focus box. Empty message and focus mean the check passes.
    void okCheck_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        const QString none;
        const QString shortInput = QStringLiteral("入力数が足りません");
        QTest::newRow("valid") << none << none << none << none << none << none;
        // Values are trimmed before the emptiness test, so blanks alone count as empty.
        QTest::newRow("hospital blank") << "hospitalName"
                                        << "   " << none << none << QStringLiteral("病院名を入力してください")
                                        << "txtShisetu";
        QTest::newRow("department empty")
            << "departmentName"
            << "" << none << none << QStringLiteral("科名を入力してください") << "txtKaName";
        QTest::newRow("zip1 empty") << "zip1"
                                    << "" << none << none << QStringLiteral("郵便番号上３桁を入力してください")
                                    << "txtZip1";
        QTest::newRow("zip2 empty") << "zip2"
                                    << " " << none << none << QStringLiteral("郵便番号下４桁を入力してください")
                                    << "txtZip2";
        QTest::newRow("tel empty") << "tel"
                                   << "" << none << none << QStringLiteral("TELを入力してください") << "txtTel";
        // The address is refused only when both lines are blank, and the focus goes to txtZip3.
        QTest::newRow("no address") << "address1"
                                    << " "
                                    << "address2"
                                    << "" << QStringLiteral("住所を入力してください") << "txtZip3";
        QTest::newRow("zip1 two digits") << "zip1"
                                         << "12" << none << none << shortInput << "txtZip1";
        // " 12 " is trimmed to "12", and two characters is fewer than the three zip1 needs.
        QTest::newRow("zip1 trimmed short") << "zip1"
                                            << " 12 " << none << none << shortInput << "txtZip1";
        // Only the length is checked, not digits, so "abc" passes as zip1.
        QTest::newRow("zip1 letters pass") << "zip1"
                                           << "abc" << none << none << none << none;
        // zip2 must be exactly four characters: three and five are both refused.
        QTest::newRow("zip2 three") << "zip2"
                                    << "456" << none << none << shortInput << "txtZip2";
        QTest::newRow("zip2 five") << "zip2"
                                   << "45678" << none << none << shortInput << "txtZip2";
        // Order of the checks.
        QTest::newRow("hospital before tel") << "hospitalName"
                                             << ""
                                             << "tel"
                                             << "" << QStringLiteral("病院名を入力してください") << "txtShisetu";
        QTest::newRow("tel before address") << "tel"
                                            << ""
                                            << "address1"
                                            << "" << QStringLiteral("TELを入力してください") << "txtTel";
        // zip1 "1" would fail the length check, but the empty address is reported first, so the
        // emptiness checks run before any length check.
        QTest::newRow("address before length") << "zip1"
                                               << "1"
                                               << "address1"
                                               << "" << QStringLiteral("住所を入力してください") << "txtZip3";
        QTest::newRow("zip1 before zip2") << "zip1"
                                          << "1"
                                          << "zip2"
                                          << "1" << shortInput << "txtZip1";
        QTest::newRow("fax and mail optional") << "fax"
                                               << ""
                                               << "mail"
                                               << "" << none << none;
    }

    void okCheck()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, field2);
        QFETCH(QString, value2);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        FacilityInfo info = validInfo();
        // Maps a row's field name to a pointer-to-member so one data table can set any field. An
        // unknown name fails the test through the QVERIFY, which returns only from the lambda.
        auto set = [&info](const QString &name, const QString &v) {
            if (name.isEmpty())
                return;
            static const QMap<QString, QString FacilityInfo::*> members {
                {"hospitalName", &FacilityInfo::hospitalName},
                {"departmentName", &FacilityInfo::departmentName},
                {"zip1", &FacilityInfo::zip1},
                {"zip2", &FacilityInfo::zip2},
                {"address1", &FacilityInfo::address1},
                {"address2", &FacilityInfo::address2},
                {"tel", &FacilityInfo::tel},
                {"fax", &FacilityInfo::fax},
                {"mail", &FacilityInfo::mail}};
            QVERIFY(members.contains(name));
            info.*members.value(name) = v;
        };
        set(field, value);
        set(field2, value2);

        // info is passed by pointer because the check may change it (see
        // secondAddressLineMovesUp).
        const FacilityCheck c = checkFacilityInfo(&info);
        QCOMPARE(c.message, message);
        QCOMPARE(c.fieldName, focus);

        // The window runs the same check: a refusal shows it and writes nothing.
        TestContext t;
        t.makeFolders();
        // Full authority leaves the check as the only thing that can refuse.
        t.ctx.currentAccount.authority = Authority::Full;
        const FacilityOkResult r = facilityOk(t.ctx, &info);
        // The form closes exactly when the check passes. A refusal shows just that message,
        // focuses the same box and leaves no file behind.
        QCOMPARE(r.closeForm, message.isEmpty());
        QCOMPARE(r.focus, focus);
        QCOMPARE(t.prompter.texts(), message.isEmpty() ? QStringList() : QStringList {message});
        QCOMPARE(facilityFileExists(t.ctx), message.isEmpty());
    }

    // The form marks a field required exactly when OK refuses it empty, so
    // the first start's note never names a field the check lets pass.
    void requiredMarksMatchTheCheck()
    {
        // Empties one field at a time on otherwise valid data. facilityFieldRequired must hold
        // exactly for the fields the check refuses, and each refusal must focus that field's own
        // box.
        for (const FacilityField &f : facilityFields()) {
            FacilityInfo info = validInfo();
            info.address2.clear(); // an empty first address line is then refused
            info.*f.member = QString();
            const FacilityCheck c = checkFacilityInfo(&info);
            const bool refused = !c.message.isEmpty();
            // The box name labels the failure so the offending field can be seen.
            QVERIFY2(refused == facilityFieldRequired(f), f.boxName);
            if (refused)
                QCOMPARE(c.fieldName, QString::fromLatin1(f.boxName));
        }
    }

    // When the first address line is blank and the second is not, OK moves the second into the
    // first and clears the second. It does this both in the caller's FacilityInfo and in the saved
    // file.
    void secondAddressLineMovesUp()
    {
        TestContext t;
        t.makeFolders();
        t.ctx.currentAccount.authority = Authority::Full;
        FacilityInfo info = validInfo();
        info.address1 = QStringLiteral("  ");
        info.address2 = QStringLiteral("大阪府");
        QVERIFY(facilityOk(t.ctx, &info).closeForm);
        QCOMPARE(info.address1, QStringLiteral("大阪府"));
        QVERIFY(info.address2.isEmpty());
        FacilityInfo back;
        QVERIFY(loadFacilityInfo(t.ctx, &back));
        QCOMPARE(back.address1, QStringLiteral("大阪府"));
        QVERIFY(back.address2.isEmpty());

        // The move happens before the length checks, so a refusal there
        // still shows the moved line.
        FacilityInfo bad = validInfo();
        bad.address1.clear();
        bad.address2 = QStringLiteral("京都府");
        bad.zip2 = QStringLiteral("1");
        // zip2 "1" is refused, yet bad already holds the moved line, because checkFacilityInfo
        // itself performs the move.
        QCOMPARE(checkFacilityInfo(&bad).fieldName, QStringLiteral("txtZip2"));
        QCOMPARE(bad.address1, QStringLiteral("京都府"));
    }

    void failedWriteKeepsOldFileAndForm()
    {
        TestContext t;
        t.makeFolders();
        t.ctx.currentAccount.authority = Authority::Full;
        FacilityInfo old = validInfo();
        QVERIFY(saveFacilityInfo(t.ctx, old));
        // Snapshot of the file written by the successful save, to show that the failed attempt
        // leaves it byte for byte.
        const QByteArray before = fileBytes(test::facilityFile(t.ctx.appDir));

        FacilityInfo info = validInfo();
        // A line break cannot go into a line file; é would now be refused before the write.
        info.hospitalName = QStringLiteral("中央\n病院");
        // The check passes, so the refusal comes from the write step.
        const FacilityOkResult r = facilityOk(t.ctx, &info);
        QVERIFY(!r.closeForm);
        // The failure is shown as exactly one Error dialog whose text starts with the save-failed
        // sentence. The form stays open.
        QCOMPARE(t.prompter.asked.size(), 1);
        QCOMPARE(t.prompter.asked.first().kind, DialogKind::Error);
        QVERIFY(t.prompter.asked.first().text.startsWith(QStringLiteral("施設情報を保存できませんでした。")));
        QCOMPARE(fileBytes(test::facilityFile(t.ctx.appDir)), before);
    }

    void restrictedAccountCannotSave()
    {
        TestContext t;
        t.makeFolders();
        t.ctx.currentAccount.authority = Authority::Restricted;
        // A restricted account cannot save even fully valid details, and OK leaves the form open
        // without creating the file.
        QVERIFY(!facilityCanSave(t.ctx));
        FacilityInfo info = validInfo();
        QVERIFY(!facilityOk(t.ctx, &info).closeForm);
        QVERIFY(!facilityFileExists(t.ctx));
    }
};

// Runs the tests with a non-GUI application object, since no widgets are built.
QTEST_GUILESS_MAIN(TstFacilityInfo)
#include "tst_facilityinfo.moc"
