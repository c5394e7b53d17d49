#pragma once
// The keys of the patient record file and the record window's field for
// each: the window is built from this table, the file is written in its order.
#include <QString>
#include <QStringList>
#include <QVector>

#include "patientrecord.h"

namespace velto {

enum class FieldKind {
    Text,         // one-line text box with a length limit
    EditableList, // drop-down list that also takes typed text
    FixedList,    // drop-down list, items only (birth year, month, day)
    AgeList,      // the age list: always disabled, filled from the birth date
    PhotoPath,    // hidden text box holding the face photo path
    SaveStamp,    // no field: who saved the record last, and when
};

enum class InputMode { Default, Off, Hiragana };

struct RecordField {
    QString key;       // three characters: "000" … "400", "A01" … "A10"
    QString control;   // control name; for a line group the array's name
    int index = -1;    // line of a line group, -1 for a single control
    int maxLength = 0; // characters; 0 = no limit
    FieldKind kind = FieldKind::Text;
    InputMode inputMode = InputMode::Default;
    int tab = -1;    // tab of the record window, -1 when not shown
    QString caption; // label shown before the field (the group's, for a line)
    QString suffix;  // unit shown after the field ("℃", "cm"), mostly empty

    // "txtID", or "txtShindan_0" for line 0 of a group.
    QString objectName() const;
    bool isLine() const { return index >= 0; }
    bool hasControl() const { return kind != FieldKind::SaveStamp; }
};

struct RecordTab {
    QString caption; // exactly as shown, leading spaces included
    QString frame;   // caption of the tab's frame; empty for the first tab
};

// The 237 fields in the order the file is written.
const QVector<RecordField> &recordFields();

// The fields whose values differ as the history names them, in the
// fields' order, each once (the lines of a note share theirs): the tab and
// the caption a nurse sees, "感染症：備考", "最終バイタルサイン：血圧"; the
// tab alone for a tab of one field ("診断名"). Values are never named.
QStringList changedFieldNames(const PatientRecord &before, const PatientRecord &after);
// The tab as the history names it: without its padding, in full-width
// katakana ("最終バイタルサイン"); empty for no tab.
QString recordTabName(int tab);
// The 237 keys in write order.
const QStringList &recordWriteOrder();
// The field of a key, or nullptr for a reserved or unknown key.
const RecordField *recordField(const QString &key);
// The field shown by a control ("txtShindan_2"), or nullptr.
const RecordField *recordFieldByObjectName(const QString &objectName);
// The line fields of a group in line order ("txtKeireki" gives 40).
QVector<const RecordField *> recordLineGroup(const QString &control);

// Keys 110 and 111: never written, skipped when read.
bool isReservedRecordKey(const QString &key);

// Items of a list control in display order; empty for a non-list.
QStringList recordListItems(const QString &control);

// The 21 tabs of the record window.
const QVector<RecordTab> &recordTabs();

// Value a field starts with in a new or freshly opened record.
QString recordInitialValue(const QString &key);
// Every key with its initial value: empty, the paralysis list "なし".
PatientRecord newPatientRecord();

namespace recordkey {
inline const QString PatientId = QStringLiteral("000");
inline const QString FamilyReading = QStringLiteral("001");
inline const QString GivenReading = QStringLiteral("002");
inline const QString FamilyName = QStringLiteral("003");
inline const QString GivenName = QStringLiteral("004");
inline const QString Sex = QStringLiteral("005");
inline const QString Age = QStringLiteral("006");
inline const QString Era = QStringLiteral("007");
inline const QString Year = QStringLiteral("008");
inline const QString Month = QStringLiteral("009");
inline const QString Day = QStringLiteral("010");
inline const QString BloodType = QStringLiteral("011");
inline const QString Rh = QStringLiteral("012");
inline const QString PostalCodeHead = QStringLiteral("013");
inline const QString PostalCodeTail = QStringLiteral("014");
inline const QString Prefecture = QStringLiteral("015");
inline const QString Address = QStringLiteral("016");
inline const QString AddressMore = QStringLiteral("017");
inline const QString HomePhone = QStringLiteral("018");
inline const QString EmergencyPhone = QStringLiteral("019");
inline const QString EmergencyName = QStringLiteral("020");
inline const QString EmergencyRelation = QStringLiteral("021");
inline const QString LastSystolic = QStringLiteral("051");
inline const QString LastDiastolic = QStringLiteral("052");
inline const QString MeanSystolic = QStringLiteral("224");
inline const QString MeanDiastolic = QStringLiteral("225");
inline const QString Temperature = QStringLiteral("053");
inline const QString Pulse = QStringLiteral("054");
inline const QString PulseRhythm = QStringLiteral("055");
inline const QString Height = QStringLiteral("056");
inline const QString Weight = QStringLiteral("057");
inline const QString Infection = QStringLiteral("058");
inline const QString Allergy = QStringLiteral("064");
inline const QString Hearing = QStringLiteral("070");
inline const QString Sight = QStringLiteral("071");
inline const QString Paralysis = QStringLiteral("072");
inline const QString Rehabilitation = QStringLiteral("194");
inline const QString ExerciseLimit = QStringLiteral("195");
inline const QString SavedBy = QStringLiteral("300");
inline const QString SavedByName = QStringLiteral("301");
inline const QString SavedAt = QStringLiteral("302");
inline const QString PhotoPath = QStringLiteral("400");
} // namespace recordkey

} // namespace velto
