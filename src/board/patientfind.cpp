/*
 * Finds the board's occupied beds whose patient ID, names or readings contain a typed query. Both
 * the fields and the query pass through foldForFind before any comparison, so width, case,
 * hiragana or katakana, and spaces make no difference. PatientFinder keeps each bed's folded
 * fields, read through its Reader or else taken from the bed entry's names, together with the
 * entry they came from. A changed entry or a forget call makes the next find read that bed again.
 */
#include "patientfind.h"

#include <QStringList>

#include "boardmodel.h"
#include "record/patientrecord.h"
#include "record/recordfields.h"

namespace velto {

namespace {

// Folds every field once, so the kept fields need no folding again at each search.
PatientFindFields folded(const PatientFindFields &f)
{
    return {foldForFind(f.patientId), foldForFind(f.familyName), foldForFind(f.givenName), foldForFind(f.familyReading),
            foldForFind(f.givenReading)};
}

// Both f and q must already be folded. Because folding drops spaces, "佐藤 一郎" arrives as "佐藤一郎" and
// can only be found by the joined names on the last line.
bool matchesFolded(const PatientFindFields &f, const QString &q, bool namesHidden)
{
    if (q.isEmpty())
        return false;
    if (f.patientId.contains(q))
        return true;
    if (namesHidden)
        return false;
    for (const QString *text : {&f.familyName, &f.givenName, &f.familyReading, &f.givenReading})
        if (text->contains(q))
            return true;
    return (f.familyName + f.givenName).contains(q) || (f.familyReading + f.givenReading).contains(q);
}

} // namespace

PatientFindFields findFieldsOf(const PatientRecord &record)
{
    return {record.value(recordkey::PatientId), record.value(recordkey::FamilyName), record.value(recordkey::GivenName),
            record.value(recordkey::FamilyReading), record.value(recordkey::GivenReading)};
}

// "佐藤_一郎_birth" gives family 佐藤 and given 一郎. With only two parts the second is taken as the birth
// date, so "佐藤_birth" gives the family name alone. The patient ID and readings are always empty
// here.
PatientFindFields findFieldsOfEntry(const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char('_'));
    PatientFindFields f;
    if (parts.size() < 2)
        return f; // no names in it
    f.familyName = parts.at(0);
    f.givenName = parts.size() > 2 ? parts.at(1) : QString();
    return f;
}

QString foldForFind(const QString &text)
{
    // Compatibility forms: full-width latin and digits become plain ones,
    // half-width katakana full-width (its voiced marks joined on).
    QString s = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(s.size());
    for (const QChar c : std::as_const(s)) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        // Hiragana U+3041 to U+3096 and the marks U+309D and U+309E lie 0x60 below their katakana;
        // for example, さ U+3055 becomes サ U+30B5.
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309d || u == 0x309e)
            out += QChar(char16_t(u + 0x60)); // hiragana to katakana
        else
            out += c;
    }
    return out;
}

bool patientMatches(const PatientFindFields &fields, const QString &query, bool namesHidden)
{
    return matchesFolded(folded(fields), foldForFind(query), namesHidden);
}

PatientFinder::PatientFinder(Reader reader)
    : m_reader(std::move(reader))
    , m_kept(BoardModel::BedCount)
{ }

const PatientFindFields &PatientFinder::fieldsOf(int bed, const QString &entry)
{
    Kept &k = m_kept[bed];
    // The bed is read again when it was never read, was forgotten, or now holds another entry.
    // Without a reader, or when the reader yields nothing, the entry's own names are used.
    if (!k.known || k.entry != entry) {
        std::optional<PatientFindFields> read = m_reader ? m_reader(entry) : std::nullopt;
        k.fields = folded(read ? *read : findFieldsOfEntry(entry));
        k.entry = entry;
        k.known = true;
    }
    return k.fields;
}

QList<int> PatientFinder::find(const BoardModel &model, const QString &query, bool namesHidden)
{
    QList<int> found;
    const QString q = foldForFind(query);
    if (q.isEmpty())
        return found;
    for (int bed = 0; bed < BoardModel::BedCount; ++bed) {
        if (!model.isOccupied(bed))
            continue;
        if (matchesFolded(fieldsOf(bed, model.bedEntry(bed)), q, namesHidden))
            found << bed;
    }
    return found;
}

void PatientFinder::forgetBed(int bed)
{
    if (BoardModel::isBed(bed))
        m_kept[bed].known = false;
}

void PatientFinder::forgetAll()
{
    for (Kept &k : m_kept)
        k.known = false;
}

} // namespace velto
