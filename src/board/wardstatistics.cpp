/*
 * Turns the stored day snapshots and the history's events into the statistics window's figures.
 * occupiedBedsByDay reads one snapshot layout per day, while monthFigures works from the events
 * alone: it takes its months and their moves from movementsByMonth, then walks back day by day
 * from the current patient count. wardNow and availableBeds supply that count and the bed base,
 * and the text functions format a figure with one decimal or the no-figure text.
 */
#include "wardstatistics.h"

#include "boardmodel.h"
#include "core/appcontext.h"
#include "core/eradate.h"
#include "statisticstexts.h"
#include "store/wardstore.h"

namespace velto {

QMap<QDate, int> occupiedBedsByDay(AppContext &ctx, const QDate &from, const QDate &to)
{
    QMap<QDate, int> counts;
    for (const QString &name : ctx.store->snapshots()) {
        QDate day;
        // Only a name of exactly the snapshot length that parses as an era date inside [from, to]
        // counts; any other is skipped, which leaves that day a gap.
        if (name.size() != SnapshotNameLength || !parseEraBirthDate(name, &day) || day < from || day > to)
            continue;
        // Only the beds are needed: a damaged layout is no count.
        const StoredLayout layout = ctx.store->readLayout(name);
        if (layout.beds.state != StoreRead::Read)
            continue;
        int occupied = 0;
        for (const QString &entry : layout.beds.lines)
            occupied += BoardModel::captionOf(entry).isEmpty() ? 0 : 1;
        counts.insert(day, occupied);
    }
    return counts;
}

QMap<QDate, MonthCounts> movementsByMonth(const QList<HistoryEvent> &events, const QDate &from, const QDate &to)
{
    QMap<QDate, MonthCounts> months;
    QDate first;
    for (const HistoryEvent &e : events) {
        const QDate day = QDate::fromString(e.time.left(10), QStringLiteral("yyyy/MM/dd"));
        if (day.isValid() && (!first.isValid() || day < first))
            first = day;
    }
    if (!first.isValid())
        return months; // no history yet: every month is a gap
    // Months start at the later of the first event's month and from's month, keyed by the 1st; the
    // 1st of to's month is never after to, so that month is included, and each month starts at
    // zero.
    QDate month(std::max(first, from).year(), std::max(first, from).month(), 1);
    for (; month <= to; month = month.addMonths(1))
        months.insert(month, MonthCounts());
    for (const HistoryEvent &e : events) {
        const QDate day = QDate::fromString(e.time.left(10), QStringLiteral("yyyy/MM/dd"));
        const auto it = months.find(QDate(day.year(), day.month(), 1));
        // Days outside [from, to] are dropped even within a listed month, and erasures count as
        // neither admission nor discharge here.
        if (!day.isValid() || it == months.end() || day < from || day > to)
            continue;
        if (e.kind == historykind::Admission || e.kind == historykind::Readmission)
            ++it->admissions;
        else if (e.kind == historykind::DischargeKept || e.kind == historykind::DischargeErased)
            ++it->discharges;
    }
    return months;
}

WardNow wardNow(AppContext &ctx)
{
    WardNow now;
    const StoredLayout layout = ctx.store->readLayout(QString());
    if (layout.beds.state == StoreRead::Read)
        for (const QString &entry : layout.beds.lines)
            now.inPatients += BoardModel::captionOf(entry).isEmpty() ? 0 : 1;
    if (layout.roomNumbers.state == StoreRead::Read)
        for (int room = 0; room < std::min(int(layout.roomNumbers.lines.size()), BoardModel::RoomCount); ++room)
            now.numberedBeds += layout.roomNumbers.lines.at(room).trimmed().isEmpty() ? 0 : BoardModel::BedsPerRoom;
    return now;
}

int availableBeds(int option, const WardNow &now)
{
    return option > 0 ? option : now.numberedBeds;
}

std::optional<double> MonthFigures::occupancy(int availableBeds) const
{
    if (availableBeds <= 0 || days <= 0)
        return std::nullopt;
    // Example: 540 in-patient days, 20 beds and 30 days give 100 × 540 / 600 = 90.0.
    return 100.0 * inPatientDays / (double(availableBeds) * days);
}

std::optional<double> MonthFigures::averageStay() const
{
    if (admissions + discharges <= 0)
        return std::nullopt;
    // Dividing by 2.0 avoids integer truncation: 540 days with 10 admissions and 9 discharges give
    // 540 / 9.5 ≈ 56.8.
    return inPatientDays / ((admissions + discharges) / 2.0);
}

QMap<QDate, MonthFigures> monthFigures(const QList<HistoryEvent> &events, int inPatientsNow, const QDate &from,
                                       const QDate &today)
{
    QMap<QDate, MonthFigures> months;
    // Per day: the patients who came (+) and went (-) that day.
    QMap<QDate, int> change;
    QDate first;
    for (const HistoryEvent &e : events) {
        const QDate day = QDate::fromString(e.time.left(10), QStringLiteral("yyyy/MM/dd"));
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        // Unlike movementsByMonth, an erasure lowers the daily change here, just as discharges do.
        if (e.kind == historykind::Admission || e.kind == historykind::Readmission)
            change[day] += 1;
        else if (e.kind == historykind::DischargeKept || e.kind == historykind::DischargeErased
                 || e.kind == historykind::Erasure)
            change[day] -= 1;
    }
    if (!first.isValid() || !today.isValid())
        return months;
    const QMap<QDate, MonthCounts> moves = movementsByMonth(events, from, today);
    for (auto it = moves.cbegin(); it != moves.cend(); ++it) {
        MonthFigures &m = months[it.key()];
        m.admissions = it->admissions;
        m.discharges = it->discharges;
    }
    if (months.isEmpty())
        return months;
    // Back from now: the count at a day's end is now's less what came after it.
    int atEnd = inPatientsNow;
    // Events dated after today are undone first, so atEnd starts as the count at the end of today.
    for (auto it = change.cbegin(); it != change.cend(); ++it)
        if (it.key() > today)
            atEnd -= it.value();
    const QDate start = months.firstKey();
    // Each day adds its end count, then subtracts its own change to reach the previous day's end:
    // 10 in now after two admissions today gives 10 for today and 8 for yesterday. The first month
    // is counted from its 1st and the current month up to today.
    for (QDate day = today; day >= start; day = day.addDays(-1)) {
        MonthFigures &m = months[QDate(day.year(), day.month(), 1)];
        m.inPatientDays += std::max(0, atEnd);
        ++m.days;
        atEnd -= change.value(day);
    }
    return months;
}

QString statisticsHeading(const QString &hospital, const QString &department, const QDate &day)
{
    QStringList parts;
    for (const QString &name : {hospital.trimmed(), department.trimmed()})
        if (!name.isEmpty())
            parts << name;
    parts << statisticstext::HeadingTitle.arg(day.toString(QStringLiteral("yyyy/MM/dd")));
    return parts.join(statisticstext::HeadingSeparator);
}

QString occupancyText(const std::optional<double> &percent)
{
    return percent ? statisticstext::PercentFormat.arg(*percent, 0, 'f', 1) : statisticstext::NoFigure;
}

QString averageStayText(const std::optional<double> &days)
{
    return days ? statisticstext::DaysFormat.arg(*days, 0, 'f', 1) : statisticstext::NoFigure;
}

} // namespace velto
