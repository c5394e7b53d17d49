#pragma once
// Code page 932 (Windows-31J), the code page of every data file: text to
// bytes and back, and which typed characters it cannot hold.
#include <QByteArray>
#include <QString>

namespace velto::textfile {

// Start-up check: the converter exists and maps 81 60 to U+FF5E.
bool converterUsable(QString *why = nullptr);

// Encodes text to code page 932. Six characters that Linux input methods
// type in place of their CP932 twins are mapped first. Characters that the
// code page cannot hold make the call fail; *error then names them.
bool encode(const QString &text, QByteArray *out, QString *error);

// The six typed characters replaced by the ones the file will hold, so that
// a name used both as file name and inside a file stays one name.
QString mapTypedCharacters(const QString &text);

// Decodes code page 932; an invalid or truncated byte sequence fails.
bool decode(const QByteArray &bytes, QString *out, QString *error);
// The same without a reason, for a reader that names the line itself.
bool decodeQuietly(const QByteArray &bytes, QString *out);

// The characters of text the code page cannot hold, each with its code point
// ("𠮷（U+20BB7）、é（U+00E9）"); empty when the files can hold all of it.
QString unholdableCharacters(const QString &text);

// The refusal of a typed value the files cannot hold, naming the field and
// the characters; empty when the value can be stored.
QString fieldRefusal(const QString &fieldName, const QString &value);

} // namespace velto::textfile
