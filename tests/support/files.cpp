/*
 * Helpers for tests that read files and folders, make a small encoded picture in memory, and guard
 * a FIFO against a reader that would block forever. FifoGuard's constructor makes the FIFO and
 * starts a watch thread. rescued() stops and joins that thread and reports whether it ever opened
 * the FIFO for writing. The destructor calls rescued(), so the thread never outlives the object.
 */
#include "files.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::test {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString facilityFile(const QString &appDir)
{
    return QDir(appDir).filePath(QStringLiteral("DB/HOSPITAL_INFO.WBD"));
}

QByteArray pictureBytes(const char *format, quint32 colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

FifoGuard::FifoGuard(const QString &path, int seconds)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // When mkfifo fails, for example because the path already exists, no thread starts: made() is
    // false and rescued() returns false.
    m_made = ::mkfifo(name.constData(), 0600) == 0;
    if (!m_made)
        return;
    m_watch = std::thread([this, name, seconds] {
        // A first wait of seconds × 20 steps of 50 ms; with the default of 10 that is 200 steps.
        // It ends early once m_done is set.
        for (int i = 0; i < seconds * 20 && !m_done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Succeeds only while a reader has it open: that reader blocked.
        while (!m_done) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                // The write end is closed at once, so a reader freed from its open then reads
                // end-of-file.
                m_rescued = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

FifoGuard::~FifoGuard()
{
    rescued();
}

bool FifoGuard::rescued()
{
    // m_done is set before join, so the loop ends within one 50 ms sleep; a second call finds the
    // thread no longer joinable and only returns the flag.
    m_done = true;
    if (m_watch.joinable())
        m_watch.join();
    return m_rescued;
}

} // namespace velto::test
