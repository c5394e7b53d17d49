// The face picture a record names may be any path: only a picture of at
// most 20 MB is ever read from it, and nothing there can make it wait.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "store/picturefile.h"
#include "support/files.h"

using namespace velto;

Q_DECLARE_METATYPE(velto::PictureRead)

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A real picture with bytes after its end, which Qt ignores: only the size
// can refuse it.
QByteArray paddedTo(const QByteArray &picture, qint64 size)
{
    return picture + QByteArray(size - picture.size(), '\0');
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PictureRead>("expected");
        QTest::newRow("PNG") << "png" << PictureRead::Read;
        QTest::newRow("JPEG (a plugin, without a GUI application)") << "jpeg" << PictureRead::Read;
        QTest::newRow("link to a picture elsewhere") << "link to png" << PictureRead::Read;
        QTest::newRow("exactly 20 MB") << "20 MB" << PictureRead::Read;
        QTest::newRow("one byte over 20 MB") << "20 MB + 1" << PictureRead::TooLarge;
        QTest::newRow("text named .jpg") << "text" << PictureRead::NotAPicture;
        QTest::newRow("private key") << "key" << PictureRead::NotAPicture;
        QTest::newRow("empty file") << "empty" << PictureRead::NotAPicture;
        QTest::newRow("link to a key") << "link to key" << PictureRead::NotAPicture;
        QTest::newRow("folder") << "folder" << PictureRead::NotAFile;
        QTest::newRow("FIFO") << "fifo" << PictureRead::NotAFile;
        QTest::newRow("device that never ends") << "/dev/zero" << PictureRead::NotAFile;
        QTest::newRow("missing") << "missing" << PictureRead::Missing;
        QTest::newRow("no path") << "" << PictureRead::Missing;
    }
    void readsOnlyPictures()
    {
        QFETCH(QString, kind);
        QFETCH(PictureRead, expected);
        QTemporaryDir dir;
        const QByteArray png = test::pictureBytes("PNG");
        const QByteArray key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
                               "-----END OPENSSH PRIVATE KEY-----\n";
        QString path = dir.filePath(QStringLiteral("face.jpg"));
        QByteArray content;
        std::unique_ptr<test::FifoGuard> fifo;
        if (kind == "png" || kind == "jpeg" || kind == "text" || kind == "key" || kind == "empty") {
            content = kind == "png"    ? png
                      : kind == "jpeg" ? test::pictureBytes("JPEG")
                      : kind == "text" ? QByteArray("not a picture\n")
                      : kind == "key"  ? key
                                       : QByteArray();
            QVERIFY(!content.isNull() || kind == "empty");
            writeFile(path, content);
        } else if (kind.startsWith("20 MB")) {
            content = paddedTo(png, MaxPictureBytes + (kind.endsWith("+ 1") ? 1 : 0));
            writeFile(path, content);
        } else if (kind.startsWith("link to ")) {
            content = kind == "link to png" ? png : key;
            const QString target = dir.filePath(QStringLiteral("elsewhere/") + kind.mid(8));
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            writeFile(target, content);
            QVERIFY(QFile::link(target, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            fifo = std::make_unique<test::FifoGuard>(path);
            QVERIFY(fifo->made());
        } else if (kind == "missing") {
            path = dir.filePath(QStringLiteral("gone.jpg"));
        } else {
            path = kind;
        }

        QByteArray bytes("untouched");
        QCOMPARE(int(readPictureFile(path, &bytes)), int(expected));
        if (fifo)
            QVERIFY2(!fifo->rescued(), "the reader waited on the FIFO");
        QCOMPARE(bytes, expected == PictureRead::Read ? content : QByteArray("untouched"));
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
