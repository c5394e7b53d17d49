/*
 * Moves a ward between a folder and the ward database, in both directions. importFolder locks the
 * folder and finishes any interrupted change. It then refuses a database whose ward is not empty,
 * gathers the layout, the records of DB and DB/Out, the snapshots, the facility, the history and
 * the settings' accounts and options into one WardImage, and hands it to store.importWard only
 * once everything has been read. exportFolder reads a WardImage from the store and writes it
 * through a FolderStore into a missing or empty folder that is kept private. Pictures named by the
 * records' "400:" lines are copied into photos, and each record is rewritten to name its copy.
 * runTransferCommand chooses the direction from the command line and turns the outcome into an
 * exit code.
 */
#include "wardtransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "connectionstring.h"
#include "core/settingskeys.h"
#include "core/settingsstore.h"
#include "core/textfile.h"
#include "pgstore.h"
#include "store/folder/folderchange.h"
#include "store/folder/folderstore.h"
#include "store/folder/rawfiles.h"
#include "store/picturefile.h"

namespace velto {

namespace {

// The prefix of the record line that names a picture. withPhotoPath matches the same prefix as
// bytes.
const QString PhotoKey = QStringLiteral("400:");

// Names of files in DB that are not patient records. readRecords skips them only in DB itself, not
// in DB/Out.
bool isLayoutOrFacility(const QString &name)
{
    return name == layoutfile::Beds || name == layoutfile::RoomNumbers || name == layoutfile::RoomColours
           || name == QLatin1String("HOSPITAL_INFO.WBD");
}

// A record's key from its file name's bytes (code page 932 names included).
QString keyOf(const QByteArray &raw)
{
    // A name Qt can decode is taken as Qt decodes it; any other goes through textfile::decode. A
    // name neither can decode gives an empty key, which readRecords skips.
    if (rawfiles::qtCanName(raw))
        return QFile::decodeName(raw);
    QString key;
    return textfile::decode(raw, &key, nullptr) ? key : QString();
}

// Only for messages: the raw name is shown as rawfiles::shownName makes it readable.
QString shownPath(const QString &dir, const QByteArray &name)
{
    return QDir::toNativeSeparators(dir + QLatin1Char('/') + rawfiles::shownName(name));
}

// The regular files of a folder, whole; false with *error, the message
// naming the first that cannot be read. A link or a FIFO where a record
// belongs is refused too: left out, a bed would name a record the
// database lacks.
bool readFolder(const QString &dir, QList<WardImage::File> *files, QString *error)
{
    // others holds the entries listFiles reports beside the regular files.
    QList<QByteArray> names, others;
    // A missing folder is no error and yields no files, e.g. a ward without DB/Out.
    if (!QFileInfo(dir).isDir())
        return true;
    QString why;
    if (!rawfiles::listFiles(dir, &names, &why, &others)) {
        *error = transfertext::Unreadable.arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Only leftover temporaries may stand beside the records; any other such entry stops the whole
    // read.
    for (const QByteArray &name : std::as_const(others)) {
        if (!name.startsWith(".~velto-")) {
            *error = transfertext::NotAFile.arg(shownPath(dir, name));
            return false;
        }
    }
    // Every file is read before true is returned. A failure on the third file leaves the caller
    // with an error, not a partial list.
    for (const QByteArray &name : names) {
        if (name.startsWith(".~velto-"))
            continue; // a save a crash cut short: no data
        WardImage::File f {name, QByteArray()};
        if (!rawfiles::readFile(dir, name, &f.content, &why)) {
            *error = transfertext::Unreadable.arg(shownPath(dir, name));
            return false;
        }
        files->append(f);
    }
    return true;
}

QString photoPathOf(const QByteArray &record)
{
    QStringList lines;
    QList<int> bad;
    // Line numbers that cannot be decoded land in bad, which is not consulted here.
    textfile::decodeLinesEach(record, &lines, &bad);
    QString path;
    for (const QString &line : std::as_const(lines)) {
        // With "400:a.jpg" and then "400:b.jpg", the record names b.jpg. No such line gives an
        // empty path.
        if (line.startsWith(PhotoKey))
            path = line.mid(PhotoKey.size()); // the last line of a key wins
    }
    return path;
}

// The exported pictures' file names: a record's own where it is free, else
// with "_2", "_3"... before the suffix. Compared without case, as a
// Windows PC the folder may go to would. One picture named by several
// records (the same path, the same bytes) is written once.
class PictureNames {
public:
    // A picture is known by its path and the SHA-256 of its bytes, joined by a NUL. The same path
    // with other bytes gets a name of its own, and *isNew tells the caller whether to write the
    // file.
    QString nameFor(const QString &photoPath, const QByteArray &bytes, bool *isNew)
    {
        const QByteArray id = photoPath.toUtf8() + '\0' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const auto known = m_byPicture.constFind(id);
        *isNew = known == m_byPicture.constEnd();
        if (!*isNew)
            return *known;
        QString original = photoPath;
        // Backslashes become slashes so that QFileInfo finds the last part of a Windows path on
        // any platform: "C:\pics\face.jpg" gives "face.jpg".
        original.replace(QLatin1Char('\\'), QLatin1Char('/'));
        original = QFileInfo(original).fileName();
        // An empty name or one such as ".jpg" becomes "photo" or "photo.jpg".
        if (original.isEmpty() || original.startsWith(QLatin1Char('.')))
            original = QStringLiteral("photo") + original; // never hidden
        const QFileInfo parts(original);
        // The suffix is what follows the last dot: "a.tar.gz" gives stem "a.tar" and suffix ".gz".
        const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
        const QString stem = original.left(original.size() - suffix.size());
        QString name = original;
        // With "face.jpg" taken, "Face.JPG" becomes "Face_2.JPG"; a third becomes "Face_3.JPG".
        for (int n = 2; m_taken.contains(name.toLower()); ++n)
            name = stem + QLatin1Char('_') + QString::number(n) + suffix;
        m_taken.insert(name.toLower());
        m_byPicture.insert(id, name);
        return name;
    }

private:
    // Identity (path, NUL, hash) to the name already given, so repeats reuse it.
    QHash<QByteArray, QString> m_byPicture;
    // Lower-cased names in use, for the comparison without case.
    QSet<QString> m_taken;
};

// The record with every "400:" line naming path (code page 932 bytes); the
// other lines and their line ends stay as they are.
QByteArray withPhotoPath(const QByteArray &record, const QByteArray &path)
{
    QByteArray out;
    // The record's size plus the path is enough when at most one line is replaced.
    out.reserve(record.size() + path.size());
    qsizetype at = 0;
    while (at < record.size()) {
        qsizetype end = at;
        // A line runs to the first CR or LF. An empty line between two line ends is copied as
        // empty.
        while (end < record.size() && record.at(end) != '\r' && record.at(end) != '\n')
            ++end;
        const QByteArray line = record.mid(at, end - at);
        // The whole line after "400:" is replaced by path.
        out += line.startsWith("400:") ? QByteArray("400:") + path : line;
        // The line end as it stands: CR LF, LF or CR.
        qsizetype next = end;
        // CR LF counts as one line end. A lone CR or LF is copied as it is. A last line without a
        // line end copies nothing here.
        if (next < record.size() && record.at(next) == '\r')
            ++next;
        if (next < record.size() && record.at(next) == '\n')
            ++next;
        out += record.mid(end, next - end);
        at = next;
    }
    return out;
}

bool readRecords(const QString &dir, RecordPlace place, WardImage *ward, QStringList *report, QString *error)
{
    QList<WardImage::File> files;
    if (!readFolder(dir, &files, error))
        return false;
    for (const WardImage::File &f : std::as_const(files)) {
        const QString key = keyOf(f.name);
        // Empty keys are left out, as are the layout and facility files in DB.
        if (key.isEmpty() || (place == RecordPlace::Today && isLayoutOrFacility(key)))
            continue;
        // The photo stays empty until a picture is read from the path.
        WardImage::Record r {place, key, f.content, photoPathOf(f.content), std::nullopt};
        if (!r.photoPath.isEmpty()) {
            // Any path may stand there: only a picture is taken from it.
            QByteArray photo;
            // A path that gives no picture becomes a report line, and the record is still imported
            // without its photo.
            const PictureRead read = readPictureFile(r.photoPath, &photo);
            if (read == PictureRead::Read)
                r.photo = photo;
            else if (read == PictureRead::Missing)
                report->append(transfertext::MissingPhoto.arg(r.photoPath, key));
            else
                report->append(transfertext::RefusedPhoto.arg(r.photoPath, key, picturetext::reason(read)));
        }
        ward->records << r;
    }
    return true;
}

} // namespace

bool importFolder(const QString &dir, const SettingsStore &settings, PgStore &store, QStringList *report,
                  QString *error)
{
    const QString db = QDir(dir).filePath(QStringLiteral("DB"));
    // Without DB the folder is no ward folder, and nothing is locked or read.
    if (!QFileInfo(db).isDir()) {
        *error = transfertext::NoWard.arg(QDir::toNativeSeparators(dir));
        return false;
    }
    FolderStore folder(dir);
    if (!folder.lock(error))
        return false;
    // A change a crash interrupted is finished first, as a start would.
    QString why;
    // Run after the lock, so the folder read below is the state a finished change leaves.
    if (!folderchange::completeInterruptedChange(db, &why)) {
        *error = why;
        return false;
    }
    bool empty = false;
    // The emptiness test comes before any reading, so a non-empty database fails fast.
    if (!store.isEmptyWard(&empty, &why)) {
        *error = transfertext::NotWritten.arg(why);
        return false;
    }
    if (!empty) {
        *error = transfertext::NotEmpty;
        return false;
    }

    WardImage ward;
    QStringList notes;
    const StoredLayout layout = folder.readLayout(QString());
    // Any of the three layout files that failed to decode stops the import with its path and bad
    // line.
    for (const auto &[name, part] :
         {std::pair {layoutfile::Beds, &layout.beds}, std::pair {layoutfile::RoomNumbers, &layout.roomNumbers},
          std::pair {layoutfile::RoomColours, &layout.roomColours}}) {
        if (part->state == StoreRead::Failed) {
            *error = transfertext::Unreadable.arg(
                textfile::undecodableLineText(QDir::toNativeSeparators(QDir(db).filePath(name)), part->badLine));
            return false;
        }
    }
    // The layout is taken only when the beds file was read. Shorter lists are padded: beds to 240
    // lines, room numbers and colours to 30, with colours padded by "0". A beds file of 200 lines
    // gains 40 empty lines.
    if (layout.beds.state == StoreRead::Read) {
        LayoutLines l {layout.beds.lines, layout.roomNumbers.lines, layout.roomColours.lines};
        while (l.beds.size() < 240)
            l.beds << QString();
        while (l.roomNumbers.size() < 30)
            l.roomNumbers << QString();
        while (l.roomColours.size() < 30)
            l.roomColours << QStringLiteral("0");
        ward.layout = l;
    }
    QString unreadable;
    // DB gives the Today records and DB/Out the Kept ones. Either failure aborts with readFolder's
    // message.
    if (!readRecords(db, RecordPlace::Today, &ward, &notes, &unreadable)
        || !readRecords(QDir(db).filePath(QStringLiteral("Out")), RecordPlace::Kept, &ward, &notes, &unreadable)) {
        *error = unreadable;
        return false;
    }
    // The snapshots the board's date list can show.
    for (const QString &day : folder.snapshots()) {
        // Snapshot folders of any other name length are not imported.
        if (day.size() != SnapshotNameLength)
            continue;
        QList<WardImage::File> files;
        if (!readFolder(folder.folder(QStringLiteral("BackUp/") + day), &files, &unreadable)) {
            *error = unreadable;
            return false;
        }
        ward.snapshots.insert(day, files);
    }
    QByteArray facility;
    switch (folder.readFacility(&facility, &why)) {
    case StoreRead::Read:
        ward.facility = facility;
        break;
    case StoreRead::Missing:
        break;
    case StoreRead::Failed:
        *error = transfertext::Unreadable.arg(why);
        return false;
    }
    // The history, whole: a line that is no event stops the import.
    {
        const QString path = folder.folder(HistoryFile);
        QByteArray bytes;
        // A missing history file reads as no bytes and so an empty history. One that exists but
        // cannot be read aborts.
        if (QFileInfo::exists(path) && !textfile::readFile(path, &bytes, &why)) {
            *error = transfertext::Unreadable.arg(why);
            return false;
        }
        int bad = 0;
        // bad counts lines that are no event; a single one stops the import.
        ward.history = readHistory(bytes, nullptr, &bad);
        if (bad > 0) {
            *error = transfertext::Unreadable.arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    // This user's staff accounts and options, as the settings file has them.
    const int count = settings.value(settingskey::pass::Section, settingskey::pass::Count).toInt();
    if (count > 0)
        ward.settings.insert(settingskey::pass::Section + QLatin1Char('/') + settingskey::pass::Count,
                             QString::number(count));
    for (int i = 1; i <= count; ++i)
        ward.settings.insert(settingskey::pass::Section + QLatin1Char('/') + settingskey::pass::account(i),
                             settings.value(settingskey::pass::Section, settingskey::pass::account(i)));
    // Only these three options are carried over, each only when the settings hold it.
    for (const QString &key :
         {settingskey::option::BackupOnOff, settingskey::option::BackupOffTime, settingskey::option::SkipSplash}) {
        if (settings.contains(settingskey::option::Section, key))
            ward.settings.insert(settingskey::option::Section + QLatin1Char('/') + key,
                                 settings.value(settingskey::option::Section, key));
    }

    // The one write to the database, after every file has been read.
    if (!store.importWard(ward, &why)) {
        *error = transfertext::NotWritten.arg(why);
        return false;
    }
    int today = 0, kept = 0;
    for (const WardImage::Record &r : std::as_const(ward.records))
        (r.place == RecordPlace::Kept ? kept : today) += 1;
    *report = notes;
    report->append(transfertext::Imported.arg(today)
                       .arg(kept)
                       .arg(ward.snapshots.size())
                       .arg(ward.facility ? transfertext::Present : transfertext::Absent)
                       .arg(count));
    return true;
}

int runTransferCommand(const QStringList &args, const SettingsStore &settings, QStringList *out, QStringList *err,
                       int passwordIterations)
{
    // With both flags present, the import is chosen.
    const int import = int(args.indexOf(QStringLiteral("--import-folder")));
    const int exportAt = int(args.indexOf(QStringLiteral("--export-folder")));
    if (import < 0 && exportAt < 0)
        return -1;
    const int at = import >= 0 ? import : exportAt;
    // args.value gives an empty string past the end. A following flag, as in "--import-folder
    // --export-folder", counts as no folder: exit code 2.
    const QString dir = args.value(at + 1);
    if (dir.isEmpty() || dir.startsWith(QLatin1String("--"))) {
        err->append(transfertext::NoFolderGiven);
        return 2;
    }
    const QString database = connectionstring::wardDatabase(settings);
    if (database.isEmpty()) {
        err->append(transfertext::NoDatabase.arg(QDir::toNativeSeparators(settings.filePath())));
        return 1;
    }
    PgStore store(database, QString());
    QString error;
    if (!store.open(&error, passwordIterations)) {
        // Once connected, the store's own error is shown; otherwise the message names the database
        // as well.
        err->append(store.connected() ? error : connectionstring::connectFailure(database, error));
        return 1;
    }
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    const bool done = import >= 0 ? importFolder(absolute, settings, store, out, &error)
                                  : exportFolder(store, absolute, out, &error);
    if (!done) {
        err->append(error);
        return 1;
    }
    return 0;
}

bool exportFolder(PgStore &store, const QString &dir, QStringList *report, QString *error)
{
    const QDir target(dir);
    if (target.exists()) {
        // Hidden and system entries count too, so a folder holding only ".x" is refused.
        if (!target.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
            *error = transfertext::TargetNotEmpty.arg(QDir::toNativeSeparators(dir));
            return false;
        }
    } else if (!textfile::makeDataFolder(dir)) {
        *error = transfertext::TargetNotMade.arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Closed to other accounts before a patient's file goes in.
    if (!textfile::makeTreePrivate(dir)) {
        *error = transfertext::ExportFailed.arg(QDir::toNativeSeparators(dir));
        return false;
    }
    WardImage ward;
    QString why;
    if (!store.readWard(&ward, &why)) {
        *error = transfertext::ExportFailed.arg(why);
        return false;
    }
    FolderStore out(dir);
    // Wraps every failure below in ExportFailed and returns false.
    auto fail = [&](const QString &what) {
        *error = transfertext::ExportFailed.arg(what);
        return false;
    };
    if (!out.prepare(&why))
        return fail(why.isEmpty() ? QDir::toNativeSeparators(dir) : why);
    // Each picture under a name of its own (p0/face.jpg and p1/face.jpg must
    // not overwrite each other), and its record naming that copy.
    const QString photoDir = out.folder(QStringLiteral("photos"));
    PictureNames pictures;
    QList<QPair<QString, QByteArray>> photoFiles;
    WardChange change;
    if (ward.layout)
        change.setWholeLayout(ward.layout->beds, ward.layout->roomNumbers, ward.layout->roomColours);
    int today = 0, kept = 0;
    for (const WardImage::Record &r : std::as_const(ward.records)) {
        QByteArray bytes = r.bytes;
        // A record without a photo needs no check. A stored picture that fails the check is
        // reported, and its record keeps its old path.
        const PictureRead checked = r.photo ? checkPicture(*r.photo) : PictureRead::Read;
        if (checked != PictureRead::Read)
            report->append(transfertext::PhotoNotExported.arg(r.photoPath, r.key, picturetext::reason(checked)));
        else if (r.photo && !r.photoPath.isEmpty()) {
            bool isNew = false;
            const QString path = QDir(photoDir).filePath(pictures.nameFor(r.photoPath, *r.photo, &isNew));
            // A picture shared by several records is queued once; each record still names it.
            if (isNew)
                photoFiles.append({path, *r.photo});
            QByteArray encoded;
            // The record names the copy by its native path, encoded as the record's bytes are. A
            // path that cannot be encoded stops the export.
            if (!textfile::encode(QDir::toNativeSeparators(path), &encoded, &why))
                return fail(why + QLatin1Char('\r') + QDir::toNativeSeparators(path));
            bytes = withPhotoPath(bytes, encoded);
        }
        change.writes.append({r.place == RecordPlace::Kept ? RecordRef::kept(r.key) : RecordRef::today(r.key),
                              StoredRecord::fromStoredForm(bytes)});
        (r.place == RecordPlace::Kept ? kept : today) += 1;
    }
    // All records go in one change, together with the layout set above.
    if (out.apply(change, &why) != ChangeResult::Done)
        return fail(why);
    if (ward.facility && out.writeFacility(*ward.facility, std::nullopt, &why) != ChangeResult::Done)
        return fail(why);
    // Snapshot files are written byte for byte under their raw names.
    for (auto day = ward.snapshots.constBegin(); day != ward.snapshots.constEnd(); ++day) {
        const QString folder = out.folder(QStringLiteral("BackUp/") + day.key());
        if (!textfile::makeDataFolder(folder))
            return fail(QDir::toNativeSeparators(folder));
        for (const WardImage::File &f : day.value()) {
            if (!rawfiles::writeFileAtomic(folder, f.name, f.content, &why))
                return fail(why);
        }
    }
    // The history as the folder store writes it, line for line.
    if (!ward.history.isEmpty()) {
        QByteArray bytes;
        for (const HistoryEvent &e : std::as_const(ward.history)) {
            QByteArray line;
            if (!encodeHistoryLine(e, &line, &why))
                return fail(why);
            bytes += line;
        }
        if (!textfile::makeDataFolder(out.folder(QStringLiteral("log")))
            || !textfile::writeAtomic(out.folder(HistoryFile), bytes, &why))
            return fail(why.isEmpty() ? QDir::toNativeSeparators(out.folder(HistoryFile)) : why);
    }
    // Pictures are written last, with writePrivateAtomic.
    for (const auto &[path, bytes] : std::as_const(photoFiles)) {
        if (!textfile::makeDataFolder(photoDir) || !textfile::writePrivateAtomic(path, bytes, &why))
            return fail(why.isEmpty() ? QDir::toNativeSeparators(photoDir) : why);
    }
    // The folder store wrote with the ward's modes; an export is private.
    if (!textfile::makeTreePrivate(dir))
        return fail(QDir::toNativeSeparators(dir));
    report->append(transfertext::Exported.arg(today)
                       .arg(kept)
                       .arg(ward.snapshots.size())
                       .arg(ward.facility ? transfertext::Present : transfertext::Absent)
                       .arg(photoFiles.size()));
    // Always added: the database holds only password hashes.
    report->append(transfertext::AccountsNotExported);
    return true;
}

} // namespace velto
