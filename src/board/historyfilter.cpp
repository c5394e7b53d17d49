/*
 * Filters, names and exports the ward's history events for the history view. historyPatients reads
 * each named patient's record once, from the kept records when listed there and from today's
 * otherwise, and collects the patient ID and reading. filterHistory uses those readings through
 * patientMatches, which compares folded text. historyCsv and exportHistoryCsv write the events as
 * CSV, with patient columns split from the key. staffInHistory and historyStatus feed the view's
 * staff choice and status line.
 */
#include "historyfilter.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "core/eradate.h"
#include "core/textfile.h"
#include "historytexts.h"
#include "record/recordfields.h"
#include "record/recordfile.h"
#include "store/wardstore.h"

namespace velto {

namespace {

QString comparable(const QString &text)
{
    // NFKC turns half-width and full-width forms into one form, case folding ignores case, and the
    // loop maps katakana to hiragana, so "ﾔﾏﾀﾞ", "ヤマダ" and "やまだ" all compare equal.
    QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Katakana as hiragana: a reading is typed either way.
    for (QChar &c : folded)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(c.unicode() - 0x60);
    return folded;
}

QDate dayOf(const HistoryEvent &e)
{
    // The first ten characters are the day; an unparsable time gives an invalid date, which any
    // date filter drops.
    return QDate::fromString(e.time.left(10), QStringLiteral("yyyy/MM/dd"));
}

QString csvField(const QString &typed)
{
    // A spreadsheet would run a value starting like a formula (a name or a
    // note typed as "=..."); a leading quote keeps it text.
    static const QRegularExpression formulaStart(QStringLiteral("^[=+\\-@\t\r]"));
    const QString value = typed.contains(formulaStart) ? QLatin1Char('\'') + typed : typed;
    static const QRegularExpression needsQuotes(QStringLiteral("[\",\r\n]"));
    if (!value.contains(needsQuotes))
        return value;
    QString quoted = value;
    // Inner quotes are doubled and the field wrapped: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvRow(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << csvField(f);
    // Every row, the header included, ends in CRLF.
    return out.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

} // namespace

HistoryPatients historyPatients(AppContext &ctx, const QList<HistoryEvent> &events)
{
    HistoryPatients patients;
    QSet<QString> tried;
    // One read per patient: a history of years names hundreds.
    const QStringList keptList = ctx.store->keptRecords();
    const QSet<QString> kept(keptList.cbegin(), keptList.cend());
    for (const HistoryEvent &e : events) {
        // tried also skips patients whose record could not be read, so each key is read at most
        // once.
        if (e.patientKey.isEmpty() || tried.contains(e.patientKey))
            continue;
        tried.insert(e.patientKey);
        StoredRecord stored;
        QString error;
        const RecordRef ref
            = kept.contains(e.patientKey) ? RecordRef::kept(e.patientKey) : RecordRef::today(e.patientKey);
        // A patient whose record cannot be read gets no entry; a lookup then yields empty ID and
        // reading.
        if (ctx.store->readRecord(ref, &stored, &error) != StoreRead::Read)
            continue;
        const PatientRecord r = decodePatientRecord(stored);
        patients.insert(e.patientKey,
                        {r.value(recordkey::PatientId).trimmed(),
                         r.value(recordkey::FamilyReading).trimmed() + r.value(recordkey::GivenReading).trimmed()});
    }
    return patients;
}

bool patientMatches(const QString &patientKey, const QString &typed, const QString &reading)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString key = comparable(patientKey);
    const QString read = comparable(reading).remove(spaces);
    // NFKC turns the full-width space into a plain one.
    const QStringList words = comparable(typed).split(spaces, Qt::SkipEmptyParts);
    // Every typed word must appear in the key or in the reading without spaces; an empty word list
    // matches anything.
    return std::all_of(words.cbegin(), words.cend(),
                       [&](const QString &w) { return key.contains(w) || read.contains(w); });
}

QList<HistoryEvent> filterHistory(const QList<HistoryEvent> &events, const HistoryFilter &filter)
{
    QList<HistoryEvent> shown;
    // Walks backwards so later-appended events come first, and the stable sort keeps that order
    // among equal times.
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const HistoryEvent &e = *it;
        if (filter.from.isValid() || filter.to.isValid()) {
            const QDate day = dayOf(e);
            // With either bound set, an event whose day cannot be read is dropped.
            if (!day.isValid() || (filter.from.isValid() && day < filter.from)
                || (filter.to.isValid() && day > filter.to))
                continue;
        }
        if (!filter.loginId.isEmpty() && e.loginId != filter.loginId)
            continue;
        if (!filter.patient.trimmed().isEmpty()
            && !patientMatches(e.patientKey, filter.patient, filter.patients.value(e.patientKey).reading))
            continue;
        shown << e;
    }
    // The history is appended in time order, but terminals' clocks differ.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const HistoryEvent &a, const HistoryEvent &b) { return a.time > b.time; });
    return shown;
}

QList<QPair<QString, QString>> staffInHistory(const QList<HistoryEvent> &events)
{
    QMap<QString, QString> names;
    for (const HistoryEvent &e : events)
        if (!e.loginId.isEmpty())
            names.insert(e.loginId, e.staffName);
    QList<QPair<QString, QString>> staff;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        staff.append({it.key(), it.value()});
    return staff;
}

QString patientDisplayName(const QString &patientKey)
{
    const QStringList parts = patientKey.split(QLatin1Char('_'));
    // Only a key of exactly three "_" parts is split: "山田_太郎_" shows as "山田 太郎".
    if (parts.size() != 3)
        return patientKey;
    QString shown = parts[0] + QLatin1Char(' ') + parts[1];
    if (!parts[2].isEmpty())
        shown += QStringLiteral("（%1）").arg(parts[2]);
    return shown;
}

bool historyCsv(const QList<HistoryEvent> &events, QByteArray *out, QString *error, const HistoryPatients &patients)
{
    QStringList captions = historytext::Columns.mid(0, historytext::Columns.size() - 1);
    // The patient columns go just before the last column; each row below gives its fields in the
    // same order.
    captions << historytext::CsvPatientColumns << historytext::Columns.last();
    QString text = csvRow(captions);
    for (const HistoryEvent &e : events) {
        const QStringList parts = e.patientKey.split(QLatin1Char('_'));
        const bool named = parts.size() == 3;
        QDate born;
        if (!named || !parseEraBirthDate(parts[2], &born))
            born = QDate();
        text += csvRow({e.time, e.loginId, e.staffName, e.kind, e.room, e.bed, e.patientKey,
                        patients.value(e.patientKey).patientId, named ? parts[0] : QString(),
                        named ? parts[1] : QString(), born.toString(QStringLiteral("yyyy-MM-dd")), e.detail});
    }
    return textfile::encode(text, out, error);
}

bool mayExportHistory(Authority authority)
{
    return !isRestricted(authority);
}

bool exportHistoryCsv(const QString &path, const QList<HistoryEvent> &events, QString *error,
                      const HistoryPatients &patients)
{
    QByteArray bytes;
    QString why;
    if (!historyCsv(events, &bytes, &why, patients)) {
        // The reason and then the file's path, on a second line after "\r".
        if (error)
            *error = why + QLatin1Char('\r') + QDir::toNativeSeparators(path);
        return false;
    }
    // It names patients: readable by this account only, wherever it goes.
    return textfile::writePrivateAtomic(path, bytes, error);
}

QString historyStatus(int shown, int total, bool rangeReversed, int unreadableLines)
{
    // An empty history comes first, then a reversed range, then the counts; unreadable lines are
    // noted after any of them.
    QString status = total == 0      ? historytext::Empty
                     : rangeReversed ? historytext::RangeReversed
                                     : historytext::Shown.arg(shown).arg(total);
    if (unreadableLines > 0)
        status += historytext::UnreadableLines.arg(unreadableLines);
    return status;
}

} // namespace velto
