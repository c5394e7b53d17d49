// A ward folder copied into the database and written back: byte for byte,
// foreign files included; refused whole when it cannot be done whole.
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include "core/platform.h"
#include "core/startup.h"
#include "store/folder/folderchange.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/passwordhash.h"
#include "core/textfile.h"
#include "scratchdatabase.h"
#include "staff/accounts.h"
#include "store/folder/folderstore.h"
#include "store/folder/rawfiles.h"
#include "store/pg/pgstore.h"
#include "store/pg/wardtransfer.h"
#include "store/picturefile.h"
#include "support/files.h"
#include "support/patients.h"
#include "support/testcontext.h"

using namespace velto;
using test::ScratchDatabase;

Q_DECLARE_METATYPE(velto::PictureRead)

namespace {

const int Iterations = 1000;
const QString SnapshotDay = QStringLiteral("令和08年12月09日");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Code page 932 from iconv, not from the program's own encoder.
QByteArray foreign(const QString &text)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP932")});
    iconv.waitForStarted();
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}

QByteArray jpeg(QRgb colour)
{
    return test::pictureBytes("JPEG", colour);
}

// Sato's record as the Windows PC wrote it: a full record, no final line
// end, an unknown key, another order.
QByteArray satoRecord(const QString &picture)
{
    return foreign(QStringLiteral("003:佐藤\r\n004:一郎\r\n999:謎の項目\r\n400:") + picture
                   + QStringLiteral("\r\n021:東京都～区\r\n200:①②"));
}

// The path a record file's "400:" line names.
QString photoLine(const QByteArray &record)
{
    QStringList lines;
    QList<int> bad;
    textfile::decodeLinesEach(record, &lines, &bad);
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("400:")))
            return line.mid(4);
    }
    return QString();
}

// The modes of everything below root (root itself as "."), by the bytes of
// the names, code page 932 ones included.
void collectModes(int dirFd, const QByteArray &prefix, QMap<QByteArray, int> *modes)
{
    DIR *d = ::fdopendir(::dup(dirFd));
    QVERIFY(d);
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st { };
        QCOMPARE(::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW), 0);
        modes->insert(prefix + name, int(st.st_mode & 07777));
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY);
            collectModes(sub, prefix + name + '/', modes);
            ::close(sub);
        }
    }
    ::closedir(d);
}
QMap<QByteArray, int> modesUnder(const QString &root)
{
    QMap<QByteArray, int> modes;
    struct stat st { };
    if (::stat(QFile::encodeName(root).constData(), &st) != 0)
        return modes;
    modes.insert(".", int(st.st_mode & 07777));
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    collectModes(fd, QByteArray(), &modes);
    ::close(fd);
    return modes;
}

// Every file of a ward folder with its bytes (the lock and the log left out).
QMap<QString, QByteArray> wardFiles(const QString &root)
{
    QMap<QString, QByteArray> files;
    for (const QString &f : test::filesUnder(root)) {
        if (f.startsWith(QLatin1String("log/")) || f.contains(QLatin1String(".lock")))
            continue;
        files.insert(f, test::readBytes(QDir(root).filePath(f)));
    }
    return files;
}

// A ward folder as a Windows PC may have left it.
struct FolderWard {
    test::TestContext t;
    QString picture;

    FolderWard()
    {
        t.makeFolders();
        picture = t.dir.filePath(QStringLiteral("pictures/sato.jpg"));
        writeFile(picture, jpeg(qRgb(200, 150, 120)));
        const QString db = t.path(QStringLiteral("DB/"));
        writeFile(db + test::Sato, satoRecord(picture));
        writeFile(db + test::Suzuki, foreign(QStringLiteral("003:鈴木\r\n400:C:\\写真\\suzuki.jpg\r\n")));
        writeFile(db + QStringLiteral("Out/") + test::Tanaka, foreign(QStringLiteral("003:田中\r\n")));
        QString beds;
        for (int b = 0; b < 240; ++b)
            beds += (b == 3 ? test::Sato : b == 9 ? test::Suzuki : QString()) + QStringLiteral("\r\n");
        writeFile(db + layoutfile::Beds, foreign(beds));
        QString rooms, colours;
        for (int r = 0; r < 30; ++r) {
            rooms += QStringLiteral("%1号室\r\n").arg(101 + r);
            colours += QStringLiteral("%1\r\n").arg(r * 4096);
        }
        writeFile(db + layoutfile::RoomNumbers, foreign(rooms));
        writeFile(db + layoutfile::RoomColours, foreign(colours));
        writeFile(db + QStringLiteral("HOSPITAL_INFO.WBD"), foreign(QStringLiteral("001:中央病院\r\n002:内科\r\n")));
        // A snapshot, one record under its code page 932 name.
        const QString day = t.path(QStringLiteral("BackUp/") + SnapshotDay);
        writeFile(day + QLatin1Char('/') + layoutfile::Beds, foreign(beds));
        QDir().mkpath(day);
        QString error;
        QVERIFY(rawfiles::writeFileAtomic(day, foreign(test::Sato), foreign(QStringLiteral("003:佐藤\r\n")), &error));
        // No snapshot the date list could show: not copied.
        QDir().mkpath(t.path(QStringLiteral("BackUp/short")));
        // The history, written by another encoder: a value with an escaped
        // tab and line break, and an empty one.
        writeFile(t.path(HistoryFile),
                  foreign(QStringLiteral("e1\t2026/12/01 09:00:00\tnurse1\t山田\t入院\t101号室\t4\t") + test::Sato
                          + QStringLiteral("\t\r\ne2\t2026/12/02 10:00:00\tnurse2\t看護 花子\t記録保存\t101号室\t4\t")
                          + test::Sato + QStringLiteral("\t住所\\t電話\\r\\n①\r\n")));
        t.settings->setValue("Pass", "cnt", "2");
        t.settings->setValue("Pass", "user1", QStringLiteral("Administrator,2,管理者,Brellowinster"));
        t.settings->setValue("Pass", "user2", QStringLiteral("nurse2,1,看護 花子,np2"));
        t.settings->setValue("Option", "backup_on_off", "0");
        t.settings->setValue("Option", "backup_off_time", "2");
        t.settings->setValue("Option", "midashi_on_off", "1");
    }
};

struct Database {
    ScratchDatabase scratch;
    std::unique_ptr<PgStore> store;
    Database()
    {
        store = std::make_unique<PgStore>(scratch.connectionString(), QString(), QStringLiteral("transfer"));
        QString error;
        if (!scratch.ok() || !store->open(&error, Iterations))
            qWarning() << error;
    }
};

} // namespace

class TestWardTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!ScratchDatabase::server().isEmpty(),
                 "VELTO_TEST_DATABASE is not set: run scripts/test.sh, which starts the private server");
    }

    void roundTripIsByteExact()
    {
        FolderWard ward;
        Database db;
        QVERIFY(db.store->connected());
        QStringList report;
        QString error;
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));
        QCOMPARE(report, (QStringList {transfertext::MissingPhoto.arg("C:\\写真\\suzuki.jpg", test::Suzuki),
                                       transfertext::Imported.arg(2).arg(1).arg(1).arg("あり").arg(2)}));

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("exported"));
        report.clear();
        QVERIFY2(exportFolder(*db.store, target, &report, &error), qPrintable(error));
        QCOMPARE(report.constLast(), transfertext::AccountsNotExported);

        QCOMPARE(test::readBytes(QDir(target).filePath(HistoryFile)), test::readBytes(ward.t.path(HistoryFile)));
        QList<HistoryEvent> history;
        QVERIFY(db.store->readHistory(&history, &error));
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(1).detail, QStringLiteral("住所\t電話\r\n①"));
        QMap<QString, QByteArray> expected = wardFiles(ward.t.ctx.appDir);
        QVERIFY(expected.contains("DB/" + test::Sato));
        // Byte for byte, but that the record names the exported picture.
        const QString exportedPicture = QDir(target).filePath(QStringLiteral("photos/sato.jpg"));
        expected.insert("DB/" + test::Sato, satoRecord(QDir::toNativeSeparators(exportedPicture)));
        expected.insert(QStringLiteral("photos/sato.jpg"), test::readBytes(ward.picture));
        QCOMPARE(wardFiles(target), expected);

        // The accounts came with it, hashed, and log in.
        QVERIFY(!db.store->wardSettings()->value("Pass", "user2").endsWith(",np2"));
        test::TestContext t;
        t.ctx.store = db.store.get();
        AccountTable table;
        t.prompter.answers = {true};
        QCOMPARE(int(loginCheck(t.ctx, table, "nurse2", "np2").kind), int(LoginResult::LoggedIn));
        QCOMPARE(wardSettings(t.ctx).value("Option", "midashi_on_off"), QStringLiteral("1"));
    }

    // A settings file this version wrote keeps its passwords hashed: they
    // are copied as they are, never hashed again, and still log in.
    void hashedAccountsAreCopiedAsTheyAre()
    {
        FolderWard ward;
        const QString hash = passwordhash::hashPassword(QStringLiteral("np2"), Iterations);
        ward.t.settings->setValue("Pass", "user2", QStringLiteral("nurse2,1,看護 花子,") + hash);
        Database db;
        QVERIFY(db.store->connected());
        QStringList report;
        QString error;
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));
        QVERIFY(db.store->wardSettings()->value("Pass", "user2").endsWith(hash));
        test::TestContext t;
        t.ctx.store = db.store.get();
        for (const auto &[id, password] : {std::pair {"nurse2", "np2"}, std::pair {"Administrator", "Brellowinster"}}) {
            AccountTable table;
            t.ctx.loginAttempts = 0;
            QCOMPARE(int(loginCheck(t.ctx, table, id, password).kind), int(LoginResult::LoggedIn));
        }
    }

    // Each refusal names its cause and writes nothing to the database.
    void refusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("ward not empty") << "not empty" << transfertext::NotEmpty;
        QTest::newRow("undecodable layout line") << "bad line"
                                                 << "<unreadable>";
        QTest::newRow("a history line that is no event") << "bad history"
                                                         << "<unreadable>";
        QTest::newRow("folder in use") << "locked"
                                       << "<set below>";
        QTest::newRow("no ward folder") << "no DB"
                                        << "<no ward>";
        // Skipped, the bed naming it would point at nothing.
        QTest::newRow("a record that is a link") << "record link"
                                                 << "<not a file>";
        QTest::newRow("a discharged record that is a link") << "kept record link"
                                                            << "<not a file>";
        QTest::newRow("a record that is a FIFO") << "record FIFO"
                                                 << "<not a file>";
    }
    void refusals()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        FolderWard ward;
        Database db;
        QString error;
        QStringList report;
        FolderStore other(ward.t.ctx.appDir);
        std::unique_ptr<test::FifoGuard> fifo;
        const QString yamamoto = ward.t.path((fault == "kept record link" ? "DB/Out/" : "DB/")
                                             + QStringLiteral("山本_花子_昭和30年1月1日"));
        if (fault.endsWith("link")) {
            const QString elsewhere = ward.t.dir.filePath(QStringLiteral("elsewhere/record"));
            writeFile(elsewhere, foreign(QStringLiteral("003:山本\r\n")));
            QVERIFY(QFile::link(elsewhere, yamamoto));
        } else if (fault == "record FIFO") {
            fifo = std::make_unique<test::FifoGuard>(yamamoto);
            QVERIFY(fifo->made());
        }
        if (message == "<not a file>") {
            message = transfertext::NotAFile.arg(QDir::toNativeSeparators(yamamoto));
        } else if (fault == "not empty") {
            QVERIFY(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error));
        } else if (fault == "bad line") {
            writeFile(ward.t.path("DB/" + layoutfile::RoomNumbers), QByteArray("101\r\n\x82\r\n"));
            message = transfertext::Unreadable.arg(textfile::undecodableLineText(
                QDir::toNativeSeparators(ward.t.path("DB/" + layoutfile::RoomNumbers)), 2));
        } else if (fault == "bad history") {
            writeFile(ward.t.path(HistoryFile), QByteArray("only\tthree\tfields\r\n"));
            message = transfertext::Unreadable.arg(QDir::toNativeSeparators(ward.t.path(HistoryFile)));
        } else if (fault == "locked") {
            QString refused;
            QVERIFY(other.lock(&refused));
            message = startuptext::alreadyRunning(QSysInfo::machineHostName(), platform::loginName());
        } else if (fault == "no DB") {
            QVERIFY(QDir(ward.t.path("DB")).removeRecursively());
            message = transfertext::NoWard.arg(QDir::toNativeSeparators(ward.t.ctx.appDir));
        }
        WardImage before;
        QVERIFY(db.store->readWard(&before, &error));
        const QString accountsBefore = db.store->wardSettings()->value("Pass", "user1");

        QVERIFY(!importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error));
        if (fifo)
            QVERIFY2(!fifo->rescued(), "the import waited on the FIFO");
        QCOMPARE(error, message);
        WardImage after;
        QVERIFY(db.store->readWard(&after, &error));
        QCOMPARE(after.records.size(), before.records.size());
        QCOMPARE(after.snapshots.keys(), before.snapshots.keys());
        QCOMPARE(after.layout->beds, before.layout->beds);
        db.store->wardSettings()->reload();
        QCOMPARE(db.store->wardSettings()->value("Pass", "user1"), accountsBefore);
    }

    // A history edited elsewhere, its lines ending in LF or CR alone, comes
    // whole; an intent holding a step no change writes stops the import.
    void historyOfEveryLineEndAndForeignIntent_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void historyOfEveryLineEndAndForeignIntent()
    {
        QFETCH(QByteArray, lineEnd);
        FolderWard ward;
        const QString intent = ward.t.path(QStringLiteral("DB/.~velto-change"));
        writeFile(intent, "D\t../../outside\r\n");
        Database db;
        QStringList report;
        QString error;
        QVERIFY(!importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error));
        QCOMPARE(error, folderchange::changeIntentRefusedText(intent));
        QVERIFY(QFile::remove(intent));

        writeFile(ward.t.path(HistoryFile), test::readBytes(ward.t.path(HistoryFile)).replace("\r\n", lineEnd));
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));
        QList<HistoryEvent> history;
        QVERIFY(db.store->readHistory(&history, &error));
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(1).detail, QStringLiteral("住所\t電話\r\n①"));
    }

    // A record may name any file as its picture: only a picture comes into
    // the database; anything else is named and left out, the record kept.
    void importTakesOnlyPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PictureRead>("refusal");
        QTest::newRow("private key") << "key" << PictureRead::NotAPicture;
        QTest::newRow("link to a key") << "link" << PictureRead::NotAPicture;
        QTest::newRow("FIFO") << "fifo" << PictureRead::NotAFile;
        QTest::newRow("folder") << "folder" << PictureRead::NotAFile;
        QTest::newRow("picture over 20 MB") << "large" << PictureRead::TooLarge;
    }
    void importTakesOnlyPictures()
    {
        QFETCH(QString, kind);
        QFETCH(PictureRead, refusal);
        FolderWard ward;
        Database db;
        const QString key = ward.t.dir.filePath(QStringLiteral("home/.ssh/id_rsa"));
        writeFile(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
                       "-----END OPENSSH PRIVATE KEY-----\n");
        QString named = key;
        std::unique_ptr<test::FifoGuard> fifo;
        if (kind == "link") {
            named = ward.t.dir.filePath(QStringLiteral("pictures/face.jpg"));
            QVERIFY(QFile::link(key, named));
        } else if (kind == "fifo") {
            named = ward.t.dir.filePath(QStringLiteral("pictures/fifo.jpg"));
            fifo = std::make_unique<test::FifoGuard>(named);
            QVERIFY(fifo->made());
        } else if (kind == "folder") {
            named = ward.t.dir.filePath(QStringLiteral("home"));
        } else if (kind == "large") {
            named = ward.t.dir.filePath(QStringLiteral("pictures/large.jpg"));
            const QByteArray picture = jpeg(qRgb(1, 2, 3));
            writeFile(named, picture + QByteArray(MaxPictureBytes + 1 - picture.size(), '\0'));
        }
        const QByteArray record = satoRecord(named);
        writeFile(ward.t.path("DB/" + test::Sato), record);

        QStringList report;
        QString error;
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));
        if (fifo)
            QVERIFY2(!fifo->rescued(), "the import waited on the FIFO");
        QVERIFY(report.contains(transfertext::RefusedPhoto.arg(named, test::Sato, picturetext::reason(refusal))));
        WardImage stored;
        QVERIFY(db.store->readWard(&stored, &error));
        int found = 0;
        for (const WardImage::Record &r : std::as_const(stored.records)) {
            QVERIFY2(!r.photo || !r.photo->contains("PRIVATE KEY"), qPrintable(r.key));
            if (r.key == test::Sato) {
                ++found;
                QCOMPARE(r.bytes, record);
                QVERIFY(!r.photo);
            }
        }
        QCOMPARE(found, 1);
        // Nor does the database's terminal read it from the path.
        QByteArray shown;
        QVERIFY(!db.store->readPhoto(RecordRef::today(test::Sato), named, &shown));
    }

    // Two records' pictures of one file name from different folders: each
    // is exported under a name of its own, and each exported record names
    // its own copy, which the folder's next import takes back.
    void exportKeepsSameNamedPicturesApart()
    {
        FolderWard ward;
        Database db;
        const QString db0 = ward.t.path(QStringLiteral("DB/"));
        const QString yamamoto = QStringLiteral("山本_花子_昭和30年1月1日");
        const QMap<QString, QByteArray> pictures {
            {test::Suzuki, jpeg(qRgb(255, 0, 0))},
            {yamamoto, jpeg(qRgb(0, 0, 255))},
        };
        const QString p0 = ward.t.dir.filePath(QStringLiteral("p0/face.jpg"));
        const QString p1 = ward.t.dir.filePath(QStringLiteral("p1/FACE.jpg"));
        writeFile(p0, pictures[test::Suzuki]);
        writeFile(p1, pictures[yamamoto]);
        writeFile(db0 + test::Suzuki, foreign(QStringLiteral("003:鈴木\r\n400:") + p0 + QStringLiteral("\r\n")));
        writeFile(db0 + QStringLiteral("Out/") + yamamoto,
                  foreign(QStringLiteral("003:山本\n400:") + p1 + QStringLiteral("\n005:花子\n")));
        QStringList report;
        QString error;
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("exported"));
        report.clear();
        QVERIFY2(exportFolder(*db.store, target, &report, &error), qPrintable(error));
        const QStringList photos = QDir(QDir(target).filePath(QStringLiteral("photos"))).entryList(QDir::Files);
        QCOMPARE(photos.size(), 3); // Sato's, Suzuki's, Yamamoto's
        QCOMPARE(report.constFirst(), transfertext::Exported.arg(2).arg(2).arg(1).arg("あり").arg(3));
        QMap<QString, QString> named;
        for (const auto &[key, file] : {std::pair {test::Suzuki, QStringLiteral("DB/") + test::Suzuki},
                                        std::pair {yamamoto, QStringLiteral("DB/Out/") + yamamoto}}) {
            const QByteArray record = test::readBytes(QDir(target).filePath(file));
            const QString path = photoLine(record);
            QCOMPARE(QFileInfo(path).absolutePath(), QDir(target).filePath(QStringLiteral("photos")));
            QCOMPARE(test::readBytes(path), pictures[key]);
            named.insert(key, path);
        }
        QVERIFY(named[test::Suzuki] != named[yamamoto]);
        // Only the picture's line changed, line ends and all.
        QCOMPARE(test::readBytes(QDir(target).filePath(QStringLiteral("DB/Out/") + yamamoto)),
                 foreign(QStringLiteral("003:山本\n400:") + named[yamamoto] + QStringLiteral("\n005:花子\n")));

        // Imported again, each record brings its own picture.
        Database again;
        QVERIFY2(importFolder(target, *ward.t.settings, *again.store, &report, &error), qPrintable(error));
        WardImage stored;
        QVERIFY(again.store->readWard(&stored, &error));
        for (const WardImage::Record &r : std::as_const(stored.records)) {
            if (pictures.contains(r.key)) {
                QVERIFY2(r.photo, qPrintable(r.key));
                QCOMPARE(*r.photo, pictures[r.key]);
            }
        }
    }

    // A key an older version took in as a picture stays in the database but
    // never leaves it as a file: named in the report, the record unchanged.
    void exportLeavesOutStoredNonPictures()
    {
        Database db;
        const QString keyPath = QStringLiteral("/home/admin/.ssh/id_rsa");
        const QByteArray record = foreign(QStringLiteral("003:佐藤\r\n400:") + keyPath + QStringLiteral("\r\n"));
        WardImage stored;
        stored.records << WardImage::Record {RecordPlace::Today, test::Sato, record, keyPath,
                                             QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n")};
        QString error;
        QVERIFY2(db.store->importWard(stored, &error), qPrintable(error));

        QTemporaryDir out;
        QStringList report;
        QVERIFY2(exportFolder(*db.store, out.path(), &report, &error), qPrintable(error));
        QCOMPARE(report.constFirst(), transfertext::PhotoNotExported.arg(
                                          keyPath, test::Sato, picturetext::reason(PictureRead::NotAPicture)));
        QCOMPARE(report.at(1), transfertext::Exported.arg(1).arg(0).arg(0).arg("なし").arg(0));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("photos"))));
        QCOMPARE(test::readBytes(out.filePath("DB/" + test::Sato)), record);
    }

    // An export holds patients' data: no other account may read it, whatever
    // the umask; in a folder shared through its group it follows the ward's
    // modes.
    void exportIsPrivate_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("groupShared");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("umask 022") << 022 << false << false;
        QTest::newRow("umask 000") << 0 << false << false;
        QTest::newRow("into an empty folder readable by all") << 0 << false << true;
        QTest::newRow("in a group-shared folder") << 022 << true << false;
    }
    void exportIsPrivate()
    {
        QFETCH(int, umask);
        QFETCH(bool, groupShared);
        QFETCH(bool, targetExists);
        FolderWard ward;
        Database db;
        QStringList report;
        QString error;
        QVERIFY2(importFolder(ward.t.ctx.appDir, *ward.t.settings, *db.store, &report, &error), qPrintable(error));
        QTemporaryDir out;
        if (groupShared)
            QCOMPARE(::chmod(QFile::encodeName(out.path()).constData(), 02770), 0);
        const QString target = out.filePath(QStringLiteral("exported"));
        if (targetExists) {
            QVERIFY(QDir().mkpath(target));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0777), 0);
        }
        const mode_t before = ::umask(mode_t(umask));
        const bool done = exportFolder(*db.store, target, &report, &error);
        ::umask(before);
        QVERIFY2(done, qPrintable(error));

        const QMap<QByteArray, int> modes = modesUnder(target);
        for (const QByteArray &part : {QByteArray("DB/Out"), QByteArray("BackUp"), QByteArray("log/history.WBD"),
                                       QByteArray("photos/sato.jpg"), QFile::encodeName("DB/" + test::Sato)})
            QVERIFY2(modes.contains(part), part.constData());
        const int fileMode = groupShared ? 0660 : 0600;
        const int folderMode = groupShared ? 02770 : 0700;
        for (auto m = modes.constBegin(); m != modes.constEnd(); ++m) {
            struct stat st { };
            QCOMPARE(::lstat((QFile::encodeName(target) + '/' + m.key()).constData(), &st), 0);
            QCOMPARE(m.value(), S_ISDIR(st.st_mode) ? folderMode : fileMode);
        }
    }

    void exportNeedsAnEmptyFolder()
    {
        Database db;
        QTemporaryDir out;
        writeFile(out.filePath("note.txt"), "x");
        QStringList report;
        QString error;
        QVERIFY(!exportFolder(*db.store, out.path(), &report, &error));
        QCOMPARE(error, transfertext::TargetNotEmpty.arg(QDir::toNativeSeparators(out.path())));
        QCOMPARE(test::filesUnder(out.path()), QStringList {"note.txt"});
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("database");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("no command") << QStringList {"--help"} << true << -1 << "";
        QTest::newRow("no folder") << QStringList {"--import-folder"} << true << 2 << transfertext::NoFolderGiven;
        QTest::newRow("no database") << QStringList {"--export-folder", "x"} << false << 1 << "<no database>";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, database);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        test::TestContext t;
        ScratchDatabase scratch;
        if (database)
            t.settings->setValue("Ward", "database", scratch.connectionString());
        if (err == "<no database>")
            err = transfertext::NoDatabase.arg(QDir::toNativeSeparators(t.settings->filePath()));
        QStringList out, errors;
        QCOMPARE(runTransferCommand(args, *t.settings, &out, &errors, Iterations), exitCode);
        QCOMPARE(errors.join('\n'), err);
    }
};

QTEST_GUILESS_MAIN(TestWardTransfer)
#include "tst_wardtransfer.moc"
