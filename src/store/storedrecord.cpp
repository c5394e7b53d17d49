/*
 * Turns a record's fields into the bytes the stores keep, and reads those bytes back. fromLines
 * writes each field as "key:value" ending in CR LF, and textfile encodes the text into the ward's
 * code page. read decodes the bytes line by line, drops the empty lines at the end, skips lines
 * that do not decode and splits the rest after the fourth character.
 */
#include "storedrecord.h"

#include <QStringList>

#include "core/codepage.h"
#include "core/textfile.h"

namespace velto {

bool StoredRecord::fromLines(const QList<RecordLine> &lines, StoredRecord *record, QString *error)
{
    QString text;
    for (const RecordLine &line : lines)
        text += line.key + QLatin1Char(':') + line.value + QLatin1String("\r\n");
    QByteArray form;
    if (!textfile::encode(text, &form, error))
        return false;
    *record = StoredRecord(std::move(form));
    return true;
}

RecordReading StoredRecord::read() const
{
    RecordReading r;
    QStringList lines;
    textfile::decodeLinesEach(m_form, &lines, &r.unreadable);
    qsizetype end = lines.size();
    // unreadable holds 1-based numbers, so end is the number of the line at index end - 1. For
    // example, with five lines whose last two are empty and readable, end stops at 3.
    while (end > 0 && lines.at(end - 1).isEmpty() && !r.unreadable.contains(int(end)))
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (r.unreadable.contains(int(i + 1)))
            continue;
        const QString &line = lines.at(i);
        if (line.size() < 4) {
            r.tooShort = int(i + 1);
            break;
        }
        // The first three characters are the key, and the value is what follows the fourth, so
        // "012:A" gives key "012" and value "A".
        r.lines.append({line.left(3), line.mid(4)});
    }
    return r;
}

} // namespace velto
