#include "recordfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/textfile.h"
#include "recordfields.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/picturefile.h"

namespace velto {

namespace {

// Every field is one line; a pasted line break must not start a new record line.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Lets each line of a stored record overwrite its key of *record; a line
// that does not decode leaves its field empty. False at a line too short to
// hold a key: the lines before it are kept.
bool readRecordLines(const StoredRecord &stored, PatientRecord *record, QList<int> *bad)
{
    const RecordReading reading = stored.read();
    for (const RecordLine &line : reading.lines) {
        if (recordField(line.key)) // reserved (110, 111) and unknown keys are skipped
            record->setValue(line.key, line.value);
    }
    *bad = reading.unreadable;
    return reading.tooShort == 0;
}

} // namespace

PatientRecord decodePatientRecord(const StoredRecord &stored)
{
    PatientRecord record = newPatientRecord();
    QList<int> bad;
    readRecordLines(stored, &record, &bad);
    return record;
}

QString makePatientKey(const PatientRecord &r)
{
    using namespace recordkey;
    // The key is also written into the layout file, which stores the code
    // page's forms of typed characters; the file name must match it.
    return textfile::mapTypedCharacters(r.value(FamilyName) + QLatin1Char('_') + r.value(GivenName) + QLatin1Char('_')
                                        + r.value(Era) + r.value(Year) + r.value(Month) + r.value(Day));
}

bool isFileNameChar(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() >= 0x20 && c.unicode() != 0x7f && !forbidden.contains(c);
}

QString badLinesText(const QList<int> &badLines)
{
    QStringList numbers;
    for (const int n : badLines)
        numbers << QString::number(n);
    return recordtext::BadLinesReadOnly.arg(numbers.join(QStringLiteral("、")));
}

RecordReadResult readPatientRecord(AppContext &ctx, const RecordRef &ref, PatientRecord *record, QList<int> *badLines,
                                   StoredRecord *stored)
{
    *record = newPatientRecord();
    if (badLines)
        badLines->clear();
    StoredRecord read;
    QString error;
    bool fromCache = false;
    switch (ctx.store->readRecord(ref, &read, &error)) {
    case StoreRead::Missing:
        return RecordReadResult::Missing;
    case StoreRead::Failed:
        // A server out of reach says nothing about the record itself.
        if (!ctx.store->reachable()) {
            if (!ctx.store->lastReadRecord(ref, &read))
                return RecordReadResult::Unreachable;
            fromCache = true;
            break;
        }
        writeErrorLog(ctx, ErrorSource::RecordLoad);
        return RecordReadResult::Failed;
    case StoreRead::Read:
        break;
    }
    if (stored)
        *stored = read;
    QList<int> bad;
    if (!readRecordLines(read, record, &bad)) {
        writeErrorLog(ctx, ErrorSource::RecordLoad);
        return RecordReadResult::Failed;
    }
    if (fromCache)
        return RecordReadResult::FromCache;
    if (!bad.isEmpty()) {
        if (badLines)
            *badLines = bad;
        return RecordReadResult::PartlyRead;
    }
    return RecordReadResult::Read;
}

bool encodePatientRecord(AppContext &ctx, const RecordRef &ref, const PatientRecord &record, StoredRecord *stored,
                         SaveStamp *stamp)
{
    if (ref.place == RecordPlace::Snapshot) {
        ctx.prompter->errorMsg(PastDataReadOnlyText);
        return false;
    }
    // A key made of names may carry "/" or "..": never written as it stands.
    // New records also get only characters every disk of the ward takes.
    if (ref.place != RecordPlace::Today || !isPlainFileName(ref.key)
        || !std::all_of(ref.key.begin(), ref.key.end(), isFileNameChar)) {
        writeErrorLog(ctx, ErrorSource::RecordSave);
        return false;
    }

    SaveStamp s;
    s.loginId = ctx.currentAccount.loginId;
    s.staffName = ctx.currentAccount.staffName;
    const QDateTime now = ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime();
    s.savedAt = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));

    QList<RecordLine> lines;
    for (const QString &key : recordWriteOrder()) {
        QString value;
        if (key == recordkey::SavedBy)
            value = s.loginId;
        else if (key == recordkey::SavedByName)
            value = s.staffName;
        else if (key == recordkey::SavedAt)
            value = s.savedAt;
        else
            value = record.value(key);
        lines.append({key, oneLine(value)});
    }

    QString error;
    if (!StoredRecord::fromLines(lines, stored, &error)) {
        ctx.prompter->errorMsg(error);
        return false;
    }
    if (stamp)
        *stamp = s;
    return true;
}

bool writePatientRecord(AppContext &ctx, const RecordRef &ref, const PatientRecord &record, SaveStamp *stamp)
{
    WardChange change;
    SaveStamp s;
    StoredRecord stored;
    if (!encodePatientRecord(ctx, ref, record, &stored, &s))
        return false;
    change.writes.append({ref, stored});
    QString error;
    if (const ChangeResult result = ctx.store->apply(change, &error); result != ChangeResult::Done) {
        tellChangeFailure(ctx, result, ErrorSource::RecordSave, error);
        return false;
    }
    if (stamp)
        *stamp = s;
    return true;
}

bool adoptPhoto(AppContext &ctx, const QString &chosen, QString *kept, QString *error)
{
    const QString photos = ctx.store ? ctx.store->sharedPhotoFolder() : QString();
    if (photos.isEmpty() || QFileInfo(chosen).absolutePath() == QDir(photos).absolutePath()) {
        *kept = chosen;
        return true;
    }
    QByteArray bytes;
    if (readPictureFile(chosen, &bytes) != PictureRead::Read) {
        *error = QDir::toNativeSeparators(chosen);
        return false;
    }
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString target = QDir(photos).filePath(name);
    // A shared folder gone (a share unmounted) gets no DB made in its place.
    const QString gone = ctx.store->unavailableText();
    if (!gone.isEmpty()) {
        *error = gone;
        return false;
    }
    // The folder and the copy take the shared folder's group rights.
    if (!textfile::makeDataFolder(photos)) {
        *error = QDir::toNativeSeparators(photos);
        return false;
    }
    if (!QFileInfo::exists(target) && !textfile::writeAtomic(target, bytes, error))
        return false;
    *kept = target;
    return true;
}

} // namespace velto
