/*
 * Derives the status a bed shows and the facts it keeps from the layout's occupancy, and counts
 * the ward by status. The occupied flag from BoardModel takes precedence over the stored status:
 * for an occupied bed the helpers choose between Free and Reserved by its reservation. wardCensus
 * counts occupied beds apart from their stored status. sameFamilyNameBeds compares bed captions
 * across the whole board.
 */
#include "bedcensus.h"

#include "boardmodel.h"

namespace velto {

BedStatus shownStatus(bool occupied, const BedFacts &facts)
{
    if (occupied)
        return facts.reservation.isEmpty() ? BedStatus::Free : BedStatus::Reserved;
    return facts.status;
}

BedFacts factsToKeep(bool occupied, const BedFacts &facts)
{
    BedFacts kept = facts;
    if (occupied) {
        kept.status = facts.reservation.isEmpty() ? BedStatus::Free : BedStatus::Reserved;
        kept.closedReason.clear();
    }
    return kept;
}

BedFacts factsAfterPatientLeft(const BedFacts &facts)
{
    // Starts from default facts, so the plan, goal and other patient fields are cleared; only the
    // reservation is copied across.
    BedFacts kept;
    kept.reservation = facts.reservation;
    kept.status = facts.reservation.isEmpty() ? BedStatus::Free : BedStatus::Reserved;
    return kept;
}

WardCensus wardCensus(const BoardModel &model, const QList<BedFacts> &facts, const QDate &today)
{
    WardCensus c;
    const QDate tomorrow = today.addDays(1);
    int leaving = 0;
    for (int bed = 0; bed < BoardModel::BedCount; ++bed) {
        // value returns default facts for a bed beyond the end of the list.
        const BedFacts f = facts.value(bed);
        if (model.isOccupied(bed)) {
            ++c.occupied;
            const QDate plan = f.plannedDischarge;
            // With today as 10 May, a plan of 10 or 11 May counts, while 9 or 12 May does not. A
            // bed with a reservation never counts.
            if (plan.isValid() && plan >= today && plan <= tomorrow && f.reservation.isEmpty())
                ++leaving;
            continue;
        }
        // Only beds that are not occupied reach here, so each of them falls into exactly one
        // status count.
        switch (f.status) {
        case BedStatus::Free:
            ++c.free;
            break;
        case BedStatus::Reserved:
            ++c.reserved;
            break;
        case BedStatus::ToClean:
            ++c.toClean;
            break;
        case BedStatus::Closed:
            ++c.closed;
            break;
        }
    }
    c.tomorrowFree = c.free + leaving;
    return c;
}

QList<int> sameFamilyNameBeds(const BoardModel &model, int bed)
{
    QList<int> beds;
    const QString name = model.bedCaption(bed);
    // An empty caption matches nothing, so a free bed gives an empty list.
    if (name.isEmpty())
        return beds;
    for (int other = 0; other < BoardModel::BedCount; ++other) {
        if (other != bed && model.bedCaption(other) == name)
            beds << other;
    }
    return beds;
}

} // namespace velto
