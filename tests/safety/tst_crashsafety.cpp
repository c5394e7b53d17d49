// Kills a process that keeps saving every data file at random moments: each
// file must afterwards read back as one whole version that was written.
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>

#include "core/startup.h"
#include "safetyversions.h"
#include "store/wardstart.h"
#include "support/testcontext.h"

using namespace velto;
using namespace velto::safety;

namespace {

// The fixed saved-at text every version's record is expected to carry; recordVersion compares the
// SavedAt field against this text instead of against fieldValue(n).
const QString SavedAtText = QStringLiteral("2026/12/10 09:30:00");

// The version a whole file holds, -1 when it matches none.
int recordVersion(const PatientRecord &read)
{
    // Tries each version in turn. Every field in recordWriteOrder must equal fieldValue(n), except
    // SavedBy, which must equal tag(n), and SavedAt, which must equal the fixed text. The first
    // mismatch moves on to the next n. A record whose fields come from version 2 but whose SavedBy
    // comes from version 1 matches no n and gives -1.
    for (int n = 0; n < VersionCount; ++n) {
        bool same = true;
        for (const QString &key : recordWriteOrder()) {
            QString want = fieldValue(n);
            if (key == recordkey::SavedBy)
                want = tag(n);
            else if (key == recordkey::SavedAt)
                want = SavedAtText;
            if (read.value(key) != want) {
                same = false;
                break;
            }
        }
        if (same)
            return n;
    }
    return -1;
}

// Returns the first version n in [0, VersionCount) for which sameAs(n) holds, or -1 when none
// does. It judges the layout files, the facility file and the settings.
template <typename Fn> int versionWhere(Fn sameAs)
{
    for (int n = 0; n < VersionCount; ++n) {
        if (sameAs(n))
            return n;
    }
    return -1;
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeVersions();

private:
    // Reads every file back through the program's readers; the version each holds.
    QMap<QString, int> readBack(test::TestContext &tc);
};

// Each key maps to a version number. -2 means the program's reader refused the file or a layout
// file is missing. -1 means it read but matched no whole version. 0 or more is the version found.
// Keys are "record", the three layout file names, "facility" and "settings".
QMap<QString, int> CrashSafetyTest::readBack(test::TestContext &tc)
{
    QMap<QString, int> v;
    AppContext &ctx = tc.ctx;

    PatientRecord record;
    v[QStringLiteral("record")]
        = readPatientRecord(ctx, RecordRef::today(RecordName), &record) == RecordReadResult::Read
              ? recordVersion(record)
              : -2;

    const QString db = ctx.path(QStringLiteral("DB"));
    BoardModel model;
    // All three layout files must exist before the layout is loaded. If any is absent, or the load
    // fails, all three are marked -2.
    const bool layoutFiles = QFile::exists(QDir(db).filePath(layoutfile::Beds))
                             && QFile::exists(QDir(db).filePath(layoutfile::RoomNumbers))
                             && QFile::exists(QDir(db).filePath(layoutfile::RoomColours));
    if (layoutFiles && loadWardLayout(ctx, model, QString())) {
        // want is refilled by fillModel(want, n) for each candidate n. Each layout file is matched
        // on its own part of the model, so a layout mixed across versions shows up as differing
        // numbers, which the test checks for after each kill.
        BoardModel want;
        v[layoutfile::Beds] = versionWhere([&](int n) {
            fillModel(want, n);
            for (int b = 0; b < BoardModel::BedCount; ++b)
                if (model.bedEntry(b) != want.bedEntry(b))
                    return false;
            return true;
        });
        v[layoutfile::RoomNumbers] = versionWhere([&](int n) {
            fillModel(want, n);
            for (int r = 0; r < BoardModel::RoomCount; ++r)
                if (model.roomNumber(r) != want.roomNumber(r))
                    return false;
            return true;
        });
        v[layoutfile::RoomColours] = versionWhere([&](int n) {
            fillModel(want, n);
            for (int r = 0; r < BoardModel::RoomCount; ++r)
                if (model.roomColour(r) != want.roomColour(r))
                    return false;
            return true;
        });
    } else {
        v[layoutfile::Beds] = v[layoutfile::RoomNumbers] = v[layoutfile::RoomColours] = -2;
    }

    FacilityInfo info;
    v[QStringLiteral("facility")] = facilityFileExists(ctx) && loadFacilityInfo(ctx, &info)
                                        ? versionWhere([&](int n) { return info == facilityOf(n); })
                                        : -2;

    // The INI is opened fresh from its path, so the values come from the file on disk. Each key in
    // SettingKeys must hold fieldValue(n) under "Option" and tag(n) under "Pass" for version n to
    // match.
    const SettingsStore settings(tc.settings->filePath());
    v[QStringLiteral("settings")] = versionWhere([&](int n) {
        for (const QString &k : SettingKeys) {
            if (settings.value(QStringLiteral("Option"), k) != fieldValue(n)
                || settings.value(QStringLiteral("Pass"), k) != tag(n))
                return false;
        }
        return true;
    });
    return v;
}

void CrashSafetyTest::killedWriterLeavesWholeVersions()
{
    test::TestContext tc;
    tc.makeFolders();
    // Version 0 must be written without a single prompt. readBack must then find 0 for every file,
    // or later rounds would compare against a bad starting point.
    QVERIFY(writeVersion(tc.ctx, 0));
    QVERIFY2(tc.prompter.asked.isEmpty(), qPrintable(tc.prompter.texts().join(QLatin1Char('|'))));
    {
        const QMap<QString, int> first = readBack(tc);
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(it.key()));
    }

    // A fixed seed repeats the same starting versions and sleep times on every run, so a failing
    // round can be reproduced.
    QRandomGenerator rng(20261210);
    QMap<QString, QSet<int>> seen;
    constexpr int Kills = 200;
    for (int round = 0; round < Kills; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // The child gets the app folder, the INI path and a random version in [0, VersionCount).
        child.start(QStringLiteral(VELTO_WRITER_CHILD),
                    {tc.ctx.appDir, tc.settings->filePath(), QString::number(rng.bounded(VersionCount))});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Counted from the moment the writer is set up, so the kill lands among the saves.
        while (!child.canReadLine() && child.state() == QProcess::Running)
            child.waitForReadyRead(100);
        // The loop above waits for the writer's first output line. From there the kill waits 0 to
        // 30000 microseconds, since bounded's upper end is exclusive.
        QThread::usleep(rng.bounded(30001));
        // A writer that stopped on its own was never interrupted, so the round would test nothing.
        QVERIFY2(child.state() == QProcess::Running,
                 qPrintable(QStringLiteral("writer stopped by itself: ") + child.readAllStandardError()));
        // On Unix, QProcess::kill sends SIGKILL, so the writer gets no chance to tidy up.
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        // The program's next start comes first, as it does for a nurse.
        QVERIFY(prepareDataFolders(tc.ctx));
        // After the start, no hidden dot-file may be left in DB, DB/Out or log. The ".*" filter
        // together with QDir::Hidden catches them.
        for (const QString &folder : {QStringLiteral("DB"), QStringLiteral("DB/Out"), QStringLiteral("log")}) {
            const QStringList left
                = QDir(tc.path(folder)).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("round %1: left in %2: ").arg(round).arg(folder)
                                                + left.join(QLatin1Char(' '))));
        }
        // Every file must hold a whole version. seen collects the versions each file was found in
        // across the rounds.
        const QMap<QString, int> v = readBack(tc);
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            QVERIFY2(it.value() >= 0,
                     qPrintable(QStringLiteral("round %1: %2 is %3")
                                    .arg(round)
                                    .arg(it.key(), it.value() == -2 ? QStringLiteral("unreadable or missing")
                                                                    : QStringLiteral("no whole version"))));
            seen[it.key()].insert(it.value());
        }
        // The three layout files must hold the same version; a version in each file on its own is
        // not enough.
        QVERIFY2(v.value(layoutfile::Beds) == v.value(layoutfile::RoomNumbers)
                     && v.value(layoutfile::Beds) == v.value(layoutfile::RoomColours),
                 qPrintable(QStringLiteral("round %1: the layout files hold versions %2, %3 and %4")
                                .arg(round)
                                .arg(v.value(layoutfile::Beds))
                                .arg(v.value(layoutfile::RoomNumbers))
                                .arg(v.value(layoutfile::RoomColours))));
        // A start after a kill must finish without asking the user anything.
        QVERIFY2(tc.prompter.asked.isEmpty(),
                 qPrintable(QStringLiteral("round %1: ").arg(round) + tc.prompter.texts().join(QLatin1Char('|'))));
    }
    // The kills landed among the saves: the first file written went through
    // several versions. (On a loaded machine the later files may be reached
    // too rarely to count on.)
    QVERIFY2(seen.value(QStringLiteral("record")).size() > 1,
             qPrintable(QString::number(seen.value(QStringLiteral("record")).size())));
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crashsafety.moc"
