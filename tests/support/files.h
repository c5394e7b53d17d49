#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace velto::test {

// A file's bytes as they are on disk; "<missing>" when it cannot be read,
// so that a file that vanished never equals one that was there.
QByteArray readBytes(const QString &path);

// Every file below root (hidden ones included), relative to it, sorted.
QStringList filesUnder(const QString &root);

// The facility file of a folder store's program folder.
QString facilityFile(const QString &appDir);

// A small real picture in one colour (0xAARRGGBB), as a camera's file would
// be: only a picture is read as one.
QByteArray pictureBytes(const char *format = "JPEG", quint32 colour = 0xffc89678);

// Makes a FIFO at path and, should anything still wait on it after
// seconds, opens it for writing so that the waiting reader is freed: a
// test then fails on rescued() instead of hanging.
class FifoGuard {
public:
    explicit FifoGuard(const QString &path, int seconds = 10);
    ~FifoGuard();
    bool made() const { return m_made; }
    // Ends the watch; true when a reader had to be freed.
    bool rescued();

private:
    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_rescued {false};
    std::thread m_watch;
};

} // namespace velto::test
