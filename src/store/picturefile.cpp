/*
 * Reads and checks the face pictures that records name. readPictureFile opens the path without
 * blocking and refuses anything that is not a regular file or is larger than MaxPictureBytes. It
 * reads to the end, keeping the limit while reading, and passes the bytes to checkPicture.
 * checkPicture decides by decoding them whole with Qt. reason turns each refusal into a message.
 */
#include "picturefile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// Closes the descriptor on every return path of readPictureFile.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

PictureRead readPictureFile(const QString &path, QByteArray *bytes)
{
    if (path.isEmpty())
        return PictureRead::Missing;
    // Non-blocking: opening a FIFO without a writer would wait forever.
    const Fd file {::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    // Only ENOENT and ENOTDIR mean Missing; a permission error or any other failure is Unreadable.
    if (file.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? PictureRead::Missing : PictureRead::Unreadable;
    struct stat st { };
    if (::fstat(file.fd, &st) != 0)
        return PictureRead::Unreadable;
    // fstat describes the file actually opened, which is a symbolic link's target, so the type and
    // size tested are those of the file read.
    if (!S_ISREG(st.st_mode))
        return PictureRead::NotAFile;
    if (st.st_size > MaxPictureBytes)
        return PictureRead::TooLarge;
    // Read to the end, not to the size seen: a file that grew meanwhile is
    // measured again.
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried, not taken as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return PictureRead::Unreadable;
        if (n == 0)
            break;
        // Checked before appending: a file that was 19 MB at fstat and grows past 20 MB ends as
        // TooLarge.
        if (data.size() + n > MaxPictureBytes)
            return PictureRead::TooLarge;
        data.append(chunk, n);
    }
    const PictureRead checked = checkPicture(data);
    if (checked == PictureRead::Read)
        *bytes = data;
    return checked;
}

PictureRead checkPicture(const QByteArray &bytes)
{
    if (bytes.size() > MaxPictureBytes)
        return PictureRead::TooLarge;
    // Decoded whole, by its content: a name ending in .jpg proves nothing.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read().isNull() ? PictureRead::NotAPicture : PictureRead::Read;
}

namespace picturetext {

QString reason(PictureRead result)
{
    switch (result) {
    case PictureRead::Read:
        break;
    case PictureRead::Missing:
        return QStringLiteral("ファイルが見つかりません");
    case PictureRead::NotAFile:
        return QStringLiteral("ファイルではありません");
    case PictureRead::TooLarge:
        return QStringLiteral("20MBを超えています");
    case PictureRead::NotAPicture:
        return QStringLiteral("画像として読み込めません");
    case PictureRead::Unreadable:
        return QStringLiteral("読み込めません");
    }
    // Read has no reason and gives an empty string.
    return QString();
}

} // namespace picturetext

} // namespace velto
