#pragma once
// A face picture a record names. The path comes from a record file, which
// anyone who can write the ward folder can edit, and may lead anywhere on
// the PC: only a picture is ever read from it, never a key, a FIFO or a
// device, and never more than a picture's size.
#include <QByteArray>
#include <QString>

namespace velto {

// Larger than any face picture a camera makes.
constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;

enum class PictureRead {
    Read,
    Missing,     // no file at the path
    NotAFile,    // a folder, FIFO, device or socket
    TooLarge,    // over MaxPictureBytes
    NotAPicture, // Qt cannot read it as an image
    Unreadable,  // no permission, or reading failed
};

// The bytes of the picture at path: a regular file (a symbolic link is
// followed) of at most MaxPictureBytes that Qt reads as an image. Never
// waits on a FIFO. *bytes is set only when the result is Read.
PictureRead readPictureFile(const QString &path, QByteArray *bytes);

// The same test for bytes already read (a picture a database holds, which
// an older version may have taken from any file): Read, TooLarge or
// NotAPicture.
PictureRead checkPicture(const QByteArray &bytes);

namespace picturetext {
// Why a picture was left out, for a message that names the file.
QString reason(PictureRead result);
} // namespace picturetext

} // namespace velto
