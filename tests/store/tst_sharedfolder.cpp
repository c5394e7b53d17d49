// A data folder the settings name, shared by the login accounts of a PC in
// its group: one set of staff accounts in the folder, hashed, seeded once,
// and a share that is not there is never made into an empty ward.
#include <QSysInfo>
#include <QtTest>

#include "backup/snapshot.h"
#include "board/boardmodel.h"
#include "board/dischargereadmission.h"
#include "board/wardlayout.h"
#include "core/passwordhash.h"
#include "core/platform.h"
#include "core/startup.h"
#include "core/wardlocation.h"
#include "facility/facilityinfo.h"
#include "record/recordfile.h"
#include "staff/accounts.h"
#include "store/pg/storechoice.h"
#include "store/sharedwardsettings.h"
#include "store/wardstart.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/patients.h"
#include "support/testcontext.h"

using namespace velto;

namespace {

constexpr int Iterations = 1000; // hashing at full strength only slows the tests

// One login account of the PC: its own settings file, the shared folder.
struct Account {
    test::ScriptedPrompter prompter;
    FixedClock clock {QDateTime(QDate(2026, 12, 10), QTime(9, 30, 0))};
    SettingsStore settings;
    WardLocation where;
    std::unique_ptr<WardStore> store;
    AppContext ctx;

    Account(const QString &home, const QString &folder)
        : settings(home + "/Quolmar.ini")
    {
        settings.setValue(wardkey::Section, wardkey::Folder, folder);
        where = locateWard(settings, {}, home);
        QString message;
        if (where.error.isEmpty())
            store = openWardStore(where, settings, &message, Iterations);
        ctx.appDir = where.dataFolder;
        ctx.clock = &clock;
        ctx.prompter = &prompter;
        ctx.settings = &settings;
        ctx.store = store.get();
    }
    bool start()
    {
        QString refused;
        return store && store->lock(&refused) && prepareDataFolders(ctx);
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void accountsAreSharedHashedAndSeededOnce()
    {
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        for (const char *f : {"DB", "DB/Out", "BackUp", "log"})
            QVERIFY(QDir().mkpath(ward + "/" + f));
        QVERIFY(QDir().mkpath(t.filePath("a")) && QDir().mkpath(t.filePath("b")));
        const QString shared = ward + "/" + SharedWardSettingsFile;

        Account a(t.filePath("a"), ward);
        QVERIFY(a.start());
        QCOMPARE(a.prompter.texts(), QStringList());
        a.store->unlock();
        // The built-in account is the folder's, its password kept as a hash.
        const QByteArray seeded = bytesOf(shared);
        QVERIFY(!seeded.isEmpty());
        QVERIFY2(!seeded.contains("Brellowinster"), seeded.constData());
        QCOMPARE(QFile::permissions(shared) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        // The account's own file keeps only its [Ward] key.
        QVERIFY(!a.settings.contains("Pass", "cnt"));

        Account b(t.filePath("b"), ward);
        QVERIFY(b.start());
        QCOMPARE(bytesOf(shared), seeded); // seeded once
        AccountTable table;
        QVERIFY(loadAccounts(b.ctx, table));
        QCOMPARE(table.count(), 1);
        StaffAccount admin;
        QVERIFY(splitAccountLine(table.lines.first(), &admin));
        QVERIFY(passwordMatches(b.ctx, admin.password, "Brellowinster"));
        QVERIFY(!passwordMatches(b.ctx, admin.password, "brellowinster"));

        // A staff member added on one account is there, hashed, on the other.
        SettingsStore &staff = wardSettings(b.ctx);
        staff.setValue("Pass", "cnt", "2");
        staff.setValue("Pass", "user2", "nurse1,1,看護師,sakura");
        QString error;
        QVERIFY2(staff.commit(&error), qPrintable(error));
        b.store->unlock();
        QVERIFY(!bytesOf(shared).contains("sakura"));
        Account again(t.filePath("a"), ward);
        QVERIFY(again.start());
        AccountTable seen;
        QVERIFY(loadAccounts(again.ctx, seen));
        QCOMPARE(seen.count(), 2);
        StaffAccount nurse;
        QVERIFY(splitAccountLine(seen.lines.at(1), &nurse));
        QCOMPARE(nurse.staffName, QStringLiteral("看護師"));
        QVERIFY(passwordhash::isPasswordHash(nurse.password));
        QVERIFY(passwordMatches(again.ctx, nurse.password, "sakura"));
    }

    // One account at a time: the folder's lock refuses the second.
    void secondAccountIsRefusedWhileTheFirstRuns()
    {
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        QVERIFY(QDir().mkpath(ward + "/DB"));
        Account a(t.filePath("a"), ward), b(t.filePath("b"), ward);
        QVERIFY(a.start());
        QString refused;
        QVERIFY(!b.store->lock(&refused));
        // The line under it names who holds the folder.
        QCOMPARE(refused, startuptext::alreadyRunning(QSysInfo::machineHostName(), platform::loginName()));
    }

    // A picture chosen in a shared folder is copied into it, so every
    // account sees it; elsewhere the record keeps the path as chosen.
    void photoIsCopiedIntoTheSharedFolder()
    {
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        QVERIFY(QDir().mkpath(ward + "/DB") && QDir().mkpath(t.filePath("pictures")));
        const QString chosen = t.filePath("pictures/face.JPG");
        QFile picture(chosen);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(test::pictureBytes());
        picture.close();

        Account a(t.filePath("a"), ward);
        QVERIFY(a.start());
        QString kept, error;
        QVERIFY2(adoptPhoto(a.ctx, chosen, &kept, &error), qPrintable(error));
        QCOMPARE(QFileInfo(kept).absolutePath(), ward + "/DB/photos");
        QVERIFY(kept.endsWith(".jpg"));
        QCOMPARE(bytesOf(kept), bytesOf(chosen));
        QVERIFY(QFile::permissions(kept) & QFile::ReadGroup);
        // Chosen again, or chosen from the copy: still one copy.
        QString again;
        QVERIFY(adoptPhoto(a.ctx, chosen, &again, &error) && adoptPhoto(a.ctx, kept, &again, &error));
        QCOMPARE(again, kept);
        QCOMPARE(QDir(ward + "/DB/photos").entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A picture that is no file is refused, and nothing is copied.
        QVERIFY(!adoptPhoto(a.ctx, t.filePath("pictures"), &again, &error));

        test::TestContext own;
        own.makeFolders();
        QVERIFY(adoptPhoto(own.ctx, chosen, &kept, &error));
        QCOMPARE(kept, chosen);
        QVERIFY(!QFileInfo::exists(own.path("DB/photos")));
    }

    // A named folder whose DB went away after the start was located (the
    // share unmounted in between): the store refuses it and creates no DB.
    void dbGoneBeforePrepareIsNeverCreated()
    {
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        QVERIFY(QDir().mkpath(ward + "/DB"));
        Account a(t.filePath("a"), ward);
        QVERIFY(a.store);
        QVERIFY(QDir(ward + "/DB").removeRecursively());
        QVERIFY(!a.start());
        QCOMPARE(a.prompter.texts(), QStringList {"データフォルダが見つかりません。\r" + ward + "/DB"});
        QVERIFY(!QFileInfo::exists(ward + "/DB"));
        QVERIFY(!QFileInfo::exists(ward + "/" + SharedWardSettingsFile));
    }

    // A share unmounted during the day (the folder renamed away, or its
    // mount point left empty): every write fails naming what is gone, the
    // listener hears of it, and nothing (DB, DB/Out, BackUp, ward.ini) is
    // made in its place; once it is back, writes work again.
    void vanishedFolderIsNeverRecreated_data()
    {
        QTest::addColumn<bool>("mountPointLeft");
        QTest::newRow("folder renamed away") << false;
        QTest::newRow("empty mount point") << true;
    }
    void vanishedFolderIsNeverRecreated()
    {
        QFETCH(bool, mountPointLeft);
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        const QString away = t.filePath("ward-away");
        for (const char *f : {"DB", "DB/Out", "BackUp", "log"})
            QVERIFY(QDir().mkpath(ward + "/" + f));
        QVERIFY(QDir().mkpath(t.filePath("a")));
        Account a(t.filePath("a"), ward);
        QVERIFY(a.start());
        a.ctx.currentAccount.authority = Authority::Full;
        QList<WardStore::Event> heard;
        a.store->setChangeListener([&](WardStore::Event e, const ChangeNotice &) { heard << e; });
        BoardModel model;
        model.setBedEntry(0, test::Sato);
        QVERIFY(writePatientRecord(a.ctx, RecordRef::today(test::Sato), test::patientRecord(), nullptr));
        QCOMPARE(saveWardLayout(a.ctx, model), LayoutSaveResult::Saved);
        QCOMPARE(a.prompter.texts(), QStringList());

        QVERIFY(QDir().rename(ward, away));
        if (mountPointLeft)
            QVERIFY(QDir().mkdir(ward));
        const QString gone = wardlocationtext::notFound(mountPointLeft ? ward + "/DB" : ward);
        QCOMPARE(a.store->unavailableText(), gone);

        model.setBedEntry(1, test::Suzuki);
        QCOMPARE(saveWardLayout(a.ctx, model), LayoutSaveResult::Failed);
        QVERIFY(!writePatientRecord(a.ctx, RecordRef::today(test::Suzuki), test::patientRecord(), nullptr));
        a.prompter.answers = {true, false}; // discharge, keeping the record
        QVERIFY(!dischargePatient(a.ctx, model, 0));
        QVERIFY(!copySnapshot(a.ctx).ok);
        QVERIFY(!saveFacilityInfo(a.ctx, FacilityInfo {}));
        QString error;
        QVERIFY(!wardSettings(a.ctx).commit(&error));
        QCOMPARE(error, gone);
        const QString picture = t.filePath("face.jpg");
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(test::pictureBytes()) > 0);
        f.close();
        QString kept;
        QVERIFY(!adoptPhoto(a.ctx, picture, &kept, &error));
        QCOMPARE(error, gone);

        // Each write was told by the folder's message, never the unexpected error's.
        QStringList told;
        for (const test::Asked &asked : a.prompter.asked)
            if (asked.kind == DialogKind::Error)
                told << asked.text;
        QCOMPARE(told.size(), 5); // layout, record, discharge, backup, facility
        for (const QString &text : told)
            QVERIFY2(text.endsWith(gone), qPrintable(text));
        QCOMPARE(told.constFirst(), gone);
        if (mountPointLeft)
            QCOMPARE(QDir(ward).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        else
            QVERIFY(!QFileInfo::exists(ward));
        QCoreApplication::processEvents();
        QCOMPARE(heard, QList<WardStore::Event> {WardStore::Event::Lost});

        // Back: the listener hears it, and every write works again.
        if (mountPointLeft)
            QVERIFY(QDir().rmdir(ward));
        QVERIFY(QDir().rename(away, ward));
        QVERIFY(static_cast<FolderStore *>(a.store.get())->checkPresence());
        QCOMPARE(heard, (QList<WardStore::Event> {WardStore::Event::Lost, WardStore::Event::Regained}));
        QCOMPARE(a.store->unavailableText(), QString());
        a.prompter.clear();
        QCOMPARE(saveWardLayout(a.ctx, model), LayoutSaveResult::Saved);
        a.prompter.answers = {true, false};
        QVERIFY(dischargePatient(a.ctx, model, 0));
        QVERIFY(QFileInfo::exists(ward + "/DB/Out/" + test::Sato));
        QVERIFY(copySnapshot(a.ctx).ok);
        QVERIFY2(wardSettings(a.ctx).commit(&error), qPrintable(error));
        for (const test::Asked &asked : a.prompter.asked)
            QVERIFY2(asked.kind != DialogKind::Error, qPrintable(asked.text));
        a.store->setChangeListener({});
    }

    // ward.ini removed while the ward runs is not written anew: the next
    // start would take it for the ward's first and seed the built-in account.
    void wardSettingsRemovedAreNotMadeAnew()
    {
        QTemporaryDir t;
        const QString ward = t.filePath("ward");
        QVERIFY(QDir().mkpath(ward + "/DB") && QDir().mkpath(t.filePath("a")));
        Account a(t.filePath("a"), ward);
        QVERIFY(a.start());
        const QString shared = ward + "/" + SharedWardSettingsFile;
        QVERIFY(QFile::remove(shared));
        QString error;
        QVERIFY(!wardSettings(a.ctx).commit(&error));
        QCOMPARE(error, wardlocationtext::notFound(shared));
        QVERIFY(!QFileInfo::exists(shared));
    }
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
