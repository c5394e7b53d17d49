#pragma once
// What the ward knows of a bed beyond the patient in it: its status, a
// reservation, the discharge plan and the safety badges worked out from the
// patient's record when it was saved. Kept beside the layout by both stores.
#include <QDate>
#include <QString>

namespace velto {

// A free bed's status. An occupied bed is occupied whatever it says; it may
// still hold a reservation for the patient moving in after it frees.
enum class BedStatus { Free, Reserved, ToClean, Closed };

struct Reservation {
    QString name;  // the patient expected, as typed
    QDate arrival; // the expected day of arrival; may be unset
    QString note;
    bool isEmpty() const { return name.isEmpty(); }
    bool operator==(const Reservation &o) const { return name == o.name && arrival == o.arrival && note == o.note; }
};

// The symbols a bed shows from its patient's record, as bits in the order
// every bed shows them. The same family name on two beds is not kept: the
// layout says it.
namespace badge {
enum : unsigned {
    Infection = 0x01,
    Allergy = 0x02,
    NilByMouth = 0x04,
    MovingAid = 0x08,
    Breathing = 0x10,
};
inline constexpr unsigned All = Infection | Allergy | NilByMouth | MovingAid | Breathing;
} // namespace badge

struct SafetyBadges {
    unsigned flags = 0;
    QString infection; // the infection field's value, for the tooltip
    QString movingAid; // the help with moving (key 193), for the tooltip
    bool has(unsigned b) const { return (flags & b) != 0; }
    bool operator==(const SafetyBadges &o) const
    {
        return flags == o.flags && infection == o.infection && movingAid == o.movingAid;
    }
};

struct BedFacts {
    BedStatus status = BedStatus::Free;
    QString closedReason;    // when Closed
    Reservation reservation; // when Reserved, or on an occupied bed
    QDate plannedDischarge;  // 退院予定日, may be unset
    QString todaysGoal;      // 今日の目標, up to TodaysGoalMaxLength
    SafetyBadges badges;

    static constexpr int TodaysGoalMaxLength = 30;

    bool isDefault() const { return *this == BedFacts(); }
    bool operator==(const BedFacts &o) const
    {
        return status == o.status && closedReason == o.closedReason && reservation == o.reservation
               && plannedDischarge == o.plannedDischarge && todaysGoal == o.todaysGoal && badges == o.badges;
    }
    bool operator!=(const BedFacts &o) const { return !(*this == o); }
};

// The ward's facts file beside "DB": one line per bed, the folder store's
// and, line for line, the database's column.
inline const QString BedFactsFile = QStringLiteral("Ward/BEDS.WBD");

// A bed's facts as one line of tab-separated fields: status ("" 空床,
// "予約", "清掃中", "使用不可"), reserved name, arrival (yyyyMMdd), note,
// closed reason, planned discharge (yyyyMMdd), today's goal, badge bits,
// infection, help with moving. Empty trailing fields are left out: the
// defaults are an empty line. A tab or line break in a value becomes a space.
QString bedFactsLine(const BedFacts &facts);
// False for a line no version wrote (an unknown status, a bad date or
// number); fields after the last known one are a later version's and are
// passed over.
bool parseBedFactsLine(const QString &line, BedFacts *facts);

} // namespace velto
