#pragma once
// What the history window shows of the ward's history, and its CSV export.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include "core/appcontext.h"
#include "core/history.h"

namespace velto {

// What the history's events do not hold of a patient but a nurse looks
// for: read from the patient's record while there is one.
struct HistoryPatient {
    QString patientId; // 患者ID
    QString reading;   // ふりがな, family and given joined
};
using HistoryPatients = QHash<QString, HistoryPatient>; // by patient key

// The records of the patients events name, today's or else the kept one;
// a patient whose record is gone (erased) is left out.
HistoryPatients historyPatients(AppContext &ctx, const QList<HistoryEvent> &events);

// Every condition is optional: an invalid date or an empty text does not
// narrow the list.
struct HistoryFilter {
    QDate from; // first day shown, inclusive
    QDate to;   // last day shown, inclusive
    // What a nurse types of a patient: one or more words (separated by
    // spaces, half- or full-width), each of which must occur in the
    // patient's key "family_given_birth date" or in the reading of the
    // record — "佐藤", "一郎", "佐藤 一郎", "昭和10年", "さとう" or the
    // whole key. Neither case, width nor kana matters ("１０" finds "10",
    // "ｻﾄｳ" finds "サトウ" and "さとう").
    QString patient;
    QString loginId;          // the staff member's login ID, exactly
    HistoryPatients patients; // the readings looked in
};

bool patientMatches(const QString &patientKey, const QString &typed, const QString &reading = QString());

// The history window's status line: the events shown of the history's, or
// why none are; lines of the history that could not be read are counted,
// never left out silently.
QString historyStatus(int shown, int total, bool rangeReversed, int unreadableLines);

// The events that pass filter, newest first; events of the same second
// keep the history's order reversed (the later recorded first).
QList<HistoryEvent> filterHistory(const QList<HistoryEvent> &events, const HistoryFilter &filter);

// Every login ID seen in events, sorted, each with the staff name of its
// latest event.
QList<QPair<QString, QString>> staffInHistory(const QList<HistoryEvent> &events);

// A patient key as a nurse reads it: "佐藤 一郎（昭和10年5月3日）". A key
// not of three parts is shown as it stands.
QString patientDisplayName(const QString &patientKey);

// The CSV file of events in the order given: the column captions, then one
// row per event, fields quoted only when they hold a quote, comma, CR or LF;
// code page 932, CR LF. After the patient's key come its 患者ID (from
// patients), family name, given name and birth date (yyyy-MM-dd, so that it
// sorts), each a column of its own. False with the text file module's error
// when a value cannot be held in code page 932 (nothing is written as "?").
bool historyCsv(const QList<HistoryEvent> &events, QByteArray *out, QString *error,
                const HistoryPatients &patients = {});
// The same written to path atomically: the old file stays whole on failure.
// The file is this account's alone (0600; 0660 in a group-shared folder).
bool exportHistoryCsv(const QString &path, const QList<HistoryEvent> &events, QString *error,
                      const HistoryPatients &patients = {});
// Whether the account may export the history: it names every patient, so a
// view-only account may look but not take it away.
bool mayExportHistory(Authority authority);

} // namespace velto
