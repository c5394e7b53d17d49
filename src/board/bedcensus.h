#pragma once
// The ward's counts by bed status and tomorrow's free beds, from the layout
// (the truth for occupancy) and each bed's facts.
#include <QDate>
#include <QList>

#include "store/bedfacts.h"

namespace velto {
class BoardModel;

struct WardCensus {
    int occupied = 0; // 在院
    int free = 0;     // 空床: free beds that can be used now
    int reserved = 0; // 予約: free beds held for a patient
    int toClean = 0;  // 清掃中
    int closed = 0;   // 使用不可
    // 明日の空床見込み: the free beds now, and the occupied beds whose
    // patient is planned to leave today or tomorrow unless a reservation
    // waits for that bed. A plan already past is not counted (the patient
    // stayed: the day is no longer known); beds to be cleaned or closed
    // are not counted either.
    int tomorrowFree = 0;
    bool operator==(const WardCensus &o) const
    {
        return occupied == o.occupied && free == o.free && reserved == o.reserved && toClean == o.toClean
               && closed == o.closed && tomorrowFree == o.tomorrowFree;
    }
};

// facts holds one entry per bed; a bed beyond its end has the defaults.
WardCensus wardCensus(const BoardModel &model, const QList<BedFacts> &facts, const QDate &today);

// The status a bed shows: an occupied bed is occupied whatever its facts
// say (an older version may have admitted into a reserved or closed bed),
// Reserved when a reservation waits for it, Free otherwise.
BedStatus shownStatus(bool occupied, const BedFacts &facts);

// The facts as they are kept for a bed: on an occupied bed a status of
// 清掃中 or 使用不可 and its reason are dropped, a reservation stays.
BedFacts factsToKeep(bool occupied, const BedFacts &facts);

// The facts a bed keeps when its patient leaves (discharge, erasure): the
// bed's own (its reservation), none of the patient's (plan, today's goal,
// badges).
BedFacts factsAfterPatientLeft(const BedFacts &facts);

// The other occupied beds whose patient has bed's family name, in bed
// order; empty for a free bed. Wards mark them against mix-ups.
QList<int> sameFamilyNameBeds(const BoardModel &model, int bed);

} // namespace velto
