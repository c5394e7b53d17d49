#pragma once
// Finding a patient on the board by name, reading (ふりがな) or patient ID.
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace velto {
class BoardModel;
class PatientRecord;

namespace boardtext {
inline const QString FindPlaceholder = QStringLiteral("患者検索（氏名・ふりがな・患者ID）");
inline const QString FindTip = QStringLiteral("氏名・ふりがな・患者IDの一部を入力します。Enterキーで見つかったベッドに"
                                              "、F3キーで次のベッドに移ります（Ctrl+F）。");
inline const QString FindNone = QStringLiteral("該当する患者はいません。");
// "該当 3名（1/3）": how many were found and which one the board is on (0: none of them).
inline QString findResult(int total, int current)
{
    return current > 0 ? QStringLiteral("該当 %1名（%2/%1）").arg(total).arg(current)
                       : QStringLiteral("該当 %1名").arg(total);
}
} // namespace boardtext

// What a bed's patient is found by.
struct PatientFindFields {
    QString patientId;
    QString familyName;
    QString givenName;
    QString familyReading;
    QString givenReading;
};

PatientFindFields findFieldsOf(const PatientRecord &record);
// The names a bed entry carries ("family_given_birth"), for a bed whose
// record cannot be read.
PatientFindFields findFieldsOfEntry(const QString &entry);

// Text as compared: full-width and half-width forms alike, latin letters in
// one case, hiragana as katakana, spaces left out.
QString foldForFind(const QString &text);

// Whether query is part of the patient's ID, either name or reading, or of
// family and given name (or reading) written together. With names hidden
// only the ID is looked at. An empty query matches nobody.
bool patientMatches(const PatientFindFields &fields, const QString &query, bool namesHidden);

// The board's occupied beds whose patient matches, in bed order. Each bed's
// fields are read once and kept until the bed's entry changes or forget()
// is told; a ward of 240 beds is then searched at every keystroke without
// reading a record.
class PatientFinder {
public:
    // Reads the fields of the record a bed entry names; nullopt when it
    // cannot be read (the entry's names are used then).
    using Reader = std::function<std::optional<PatientFindFields>(const QString &entry)>;
    explicit PatientFinder(Reader reader);

    QList<int> find(const BoardModel &model, const QString &query, bool namesHidden);
    // The bed's record changed (or its patient did).
    void forgetBed(int bed);
    // Every record may have changed: another day shown, the ward read again.
    void forgetAll();

private:
    struct Kept {
        bool known = false;
        QString entry;            // the entry the fields were read for
        PatientFindFields fields; // folded
    };
    const PatientFindFields &fieldsOf(int bed, const QString &entry);

    Reader m_reader;
    QVector<Kept> m_kept;
};

} // namespace velto
