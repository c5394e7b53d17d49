#pragma once
// The ward over time, counted for the statistics window: occupied beds per
// day from the day snapshots, admissions, discharges, 稼働率 and 平均在院日数
// per month from the history. A day without a snapshot, and a month before the history
// begins, have no count at all (a gap), never a zero.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/history.h"

namespace velto {
struct AppContext;

// Occupied beds of each day in [from, to] whose snapshot holds a layout
// that reads whole; the key is the day.
QMap<QDate, int> occupiedBedsByDay(AppContext &ctx, const QDate &from, const QDate &to);

struct MonthCounts {
    int admissions = 0; // 入院 and 再入院
    int discharges = 0; // 退院（保存） and 退院（消去）
    bool operator==(const MonthCounts &o) const { return admissions == o.admissions && discharges == o.discharges; }
};
// The months from the history's first event (or from, when later) to to,
// keyed by their first day; a month with no event after the history began
// counts zero.
QMap<QDate, MonthCounts> movementsByMonth(const QList<HistoryEvent> &events, const QDate &from, const QDate &to);

// Today's board as the statistics need it.
struct WardNow {
    int inPatients = 0;   // occupied beds
    int numberedBeds = 0; // the beds of the rooms that have a room number
};
// Read from today's stored layout; a part that does not read counts nothing.
WardNow wardNow(AppContext &ctx);
// The beds the occupancy is measured against: the option 稼働病床数 when set
// (above 0), otherwise the beds of the numbered rooms.
int availableBeds(int option, const WardNow &now);

struct MonthFigures {
    int admissions = 0;    // 入院 and 再入院
    int discharges = 0;    // 退院（保存） and 退院（消去）
    int inPatientDays = 0; // the patients in at each day's end, summed (在院患者延日数)
    int days = 0;          // the days counted: the whole month, or up to today

    // 稼働率 in percent: in-patient days / (available beds × days). None
    // without beds or days.
    std::optional<double> occupancy(int availableBeds) const;
    // 平均在院日数: in-patient days / ((admissions + discharges) / 2). None
    // in a month without a move.
    std::optional<double> averageStay() const;
    bool operator==(const MonthFigures &o) const
    {
        return admissions == o.admissions && discharges == o.discharges && inPatientDays == o.inPatientDays
               && days == o.days;
    }
};
// The months from the history's first event (or from, when later) to
// today's, keyed by their first day. Who was in at a day's end is worked
// back from inPatientsNow: an admission (or readmission) after that day was
// not in yet, a discharge or erasure after it still was. A count worked
// back below zero (a history that misses a discharge) is taken as zero.
QMap<QDate, MonthFigures> monthFigures(const QList<HistoryEvent> &events, int inPatientsNow, const QDate &from,
                                       const QDate &today);

// "○○病院　内科　病棟統計（2026/12/10現在）": the facility form's names
// (left out when empty) and the day.
QString statisticsHeading(const QString &hospital, const QString &department, const QDate &day);

// A figure as the window and its table show it: one decimal, "－" for none.
QString occupancyText(const std::optional<double> &percent);
QString averageStayText(const std::optional<double> &days);

} // namespace velto
