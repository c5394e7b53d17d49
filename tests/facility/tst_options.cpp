/*
 * Tests the options dialog's logic without widgets. optionsActivate builds an OptionsForm from the
 * run's ctx.optionValues and from the settings store, and rereads the stored off time into the run
 * values. optionsApply writes the form to the store and updates ctx.optionValues only once the
 * commit succeeds. Rereading the file through a fresh SettingsStore shows what actually reached
 * disk.
 */
#include <QtTest>

#include "facility/options.h"
#include "store/errorlog.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {

// A null offTime leaves backup_off_time unwritten. The commit puts the values on disk so that a
// separate SettingsStore can read them back.
void storeOptions(TestContext &t, const QString &on, const QString &offTime, const QString &midashi)
{
    t.settings->setValue("Option", "backup_on_off", on);
    if (!offTime.isNull())
        t.settings->setValue("Option", "backup_off_time", offTime);
    t.settings->setValue("Option", "midashi_on_off", midashi);
    QVERIFY(t.settings->commit());
}

} // namespace

class TstOptions : public QObject {
    Q_OBJECT

private slots:
    void activationShowsRunValues_data()
    {
        // authority is stored as an int and cast to Authority. 1 is the restricted case, the only
        // one expected to forbid applying.
        QTest::addColumn<int>("backupOnOff");
        QTest::addColumn<int>("skipSplash");
        QTest::addColumn<int>("authority");
        QTest::newRow("on, title shown, full") << 1 << 0 << 2;
        QTest::newRow("off, title skipped, full") << 0 << 1 << 2;
        QTest::newRow("restricted") << 1 << 1 << 1;
    }

    void activationShowsRunValues()
    {
        QFETCH(int, backupOnOff);
        QFETCH(int, skipSplash);
        QFETCH(int, authority);
        TestContext t;
        storeOptions(t, "0", "0042", "0"); // the boxes follow the run's values, not these
        // The run values are, in order, backup on/off, off time and skip splash. The off time 2 is
        // deliberately different from the stored "0042".
        t.ctx.optionValues = {backupOnOff, 2, skipSplash};
        t.ctx.currentAccount.authority = static_cast<Authority>(authority);

        const OptionsForm f = optionsActivate(t.ctx);
        QCOMPARE(f.backOn, backupOnOff == 1);
        QCOMPARE(f.backOff, backupOnOff != 1);
        QCOMPARE(f.skipSplash, skipSplash == 1);
        // The off-time box shows the stored text as written, "0042", while the run value becomes
        // the parsed 42.
        QCOMPARE(f.backupOffTime, QStringLiteral("0042"));
        QCOMPARE(t.ctx.optionValues.backupOffTime, 42);
        QCOMPARE(f.canApply, authority != 1);
        QVERIFY(t.prompter.asked.isEmpty());
    }

    void applyStoresAndActsAtOnce()
    {
        TestContext t;
        storeOptions(t, "1", "0042", "0");
        t.ctx.optionValues = {1, 2, 0};
        t.ctx.currentAccount.authority = Authority::Full;

        OptionsForm f = optionsActivate(t.ctx);
        // The two backup boxes act as a pair, so clearing one sets the other.
        f.clickBackOn(false); // unchecking one checks the other
        QVERIFY(f.backOff);
        f.skipSplash = true;
        QVERIFY(optionsApply(t.ctx, f));
        // Applying acts at once on the run values, not only on the next start.
        QCOMPARE(t.ctx.optionValues.backupOnOff, 0);
        QCOMPARE(t.ctx.optionValues.skipSplash, 1);

        SettingsStore reread(t.settings->filePath());
        QCOMPARE(reread.value("Option", "backup_on_off"), QStringLiteral("0"));
        QCOMPARE(reread.value("Option", "backup_off_time"), QStringLiteral("0042"));
        // The skip-splash box is stored under midashi_on_off as "1".
        QCOMPARE(reread.value("Option", "midashi_on_off"), QStringLiteral("1"));
        QVERIFY(!reread.contains("Display", "hide_names")); // never written while off
    }

    // Names hidden is this screen's own preference, in [Display], read back
    // when the dialog opens again.
    void hideNamesIsThisScreens()
    {
        TestContext t;
        storeOptions(t, "1", "0042", "0");
        t.ctx.optionValues = {1, 42, 0};
        t.ctx.currentAccount.authority = Authority::Full;
        OptionsForm f = optionsActivate(t.ctx);
        QVERIFY(!f.hideNames);
        f.hideNames = true;
        QVERIFY(optionsApply(t.ctx, f));
        // Names hidden is written as "1" or "0" in [Display]. Once written, turning it off stores
        // "0" rather than removing the key.
        QCOMPARE(SettingsStore(t.settings->filePath()).value("Display", "hide_names"), QStringLiteral("1"));
        QVERIFY(optionsActivate(t.ctx).hideNames);
        f.hideNames = false;
        QVERIFY(optionsApply(t.ctx, f));
        QCOMPARE(SettingsStore(t.settings->filePath()).value("Display", "hide_names"), QStringLiteral("0"));
    }

    // 稼働病床数 is the ward's: in [Option], read back by the statistics;
    // 0 (or anything that is no bed count) means the board's own number.
    void availableBeds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        // A null stored value means the key is never written.
        QTest::newRow("not set") << QString() << 0;
        QTest::newRow("set") << "36" << 36;
        // The stored bed count is trimmed before it is read, so " 36 " gives 36.
        QTest::newRow("spaces around") << " 36 " << 36;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("negative") << "-4" << 0;
        // Values that are not a number, are negative or exceed the board's beds all read as 0.
        QTest::newRow("more than the board has") << "241" << 0;
    }
    void availableBeds()
    {
        QFETCH(QString, stored);
        QFETCH(int, read);
        TestContext t;
        storeOptions(t, "1", "0042", "0");
        if (!stored.isNull()) {
            t.settings->setValue("Option", "available_beds", stored);
            QVERIFY(t.settings->commit());
        }
        t.ctx.currentAccount.authority = Authority::Full;
        QCOMPARE(storedAvailableBeds(t.ctx), read);
        OptionsForm f = optionsActivate(t.ctx);
        QCOMPARE(f.availableBeds, read);
        QVERIFY(optionsApply(t.ctx, f));
        // Applying other options leaves a ward that never set it as it was.
        QCOMPARE(SettingsStore(t.settings->filePath()).contains("Option", "available_beds"), !stored.isNull());
        f.availableBeds = 48;
        QVERIFY(optionsApply(t.ctx, f));
        QCOMPARE(SettingsStore(t.settings->filePath()).value("Option", "available_beds"), QStringLiteral("48"));
        QCOMPARE(storedAvailableBeds(t.ctx), 48);
        // Storing 0 reads back as 0, which restores the board's own number.
        f.availableBeds = 0;
        QVERIFY(optionsApply(t.ctx, f));
        QCOMPARE(storedAvailableBeds(t.ctx), 0);
    }

    void unreadableOffTimeIsReportedRightsStillSet()
    {
        TestContext t;
        // "abc" cannot be read as an off time.
        storeOptions(t, "1", "abc", "0");
        t.ctx.optionValues = {1, 2, 0};
        t.ctx.currentAccount.authority = Authority::Restricted;
        t.makeFolders();

        const OptionsForm f = optionsActivate(t.ctx);
        // Activation reports the unreadable time once but still fills the form: backOn comes from
        // the run values and canApply from the restricted authority.
        QCOMPARE(t.prompter.texts(), QStringList {unexpectedErrorText()});
        QVERIFY(f.backOn);
        QVERIFY(!f.canApply);
        QVERIFY(!optionsApply(t.ctx, f));
        // The refused apply leaves the unreadable stored text untouched.
        QCOMPARE(t.settings->value("Option", "backup_off_time"), QStringLiteral("abc"));
    }

    void failedCommitChangesNothing()
    {
        TestContext t;
        t.ctx.optionValues = {1, 2, 0};
        t.ctx.currentAccount.authority = Authority::Full;
        // A settings file below a plain file cannot be written.
        QFile blocker(t.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The settings path lies under a plain file, so the commit cannot create its folder and
        // fails.
        SettingsStore broken(t.dir.filePath("blocker/Quolmar.ini"));
        t.ctx.settings = &broken;

        OptionsForm f;
        f.backOn = false;
        f.backOff = true;
        f.skipSplash = true;
        f.backupOffTime = QStringLiteral("2");
        f.canApply = true;
        // On a failed commit the run values keep their old 1 and 0, one Error dialog is shown and
        // the store holds no backup_on_off.
        QVERIFY(!optionsApply(t.ctx, f));
        QCOMPARE(t.ctx.optionValues.backupOnOff, 1);
        QCOMPARE(t.ctx.optionValues.skipSplash, 0);
        QCOMPARE(t.prompter.asked.size(), 1);
        QCOMPARE(t.prompter.asked.first().kind, DialogKind::Error);
        QVERIFY(broken.value("Option", "backup_on_off").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstOptions)
#include "tst_options.moc"
