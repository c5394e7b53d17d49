/*
 * Turns a bed's facts into one tab-separated line and back. statusWords gives each BedStatus its
 * word by position, field keeps a value from splitting the line, and dayText and parseDay carry
 * dates as yyyyMMdd, with an empty field for an unset date. The writer drops trailing empty
 * fields. The reader uses QStringList::value, so a field a shorter line leaves out reads as empty,
 * which is its default.
 */
#include "bedfacts.h"

#include <QStringList>

namespace velto {

namespace {

// The position is int(BedStatus), for writing and for reading alike, so this list must follow the
// enum's order. The empty first word makes an empty line read back as Free.
const QStringList &statusWords()
{
    // In BedStatus order; a free bed writes nothing.
    static const QStringList words {QString(), QStringLiteral("予約"), QStringLiteral("清掃中"),
                                    QStringLiteral("使用不可")};
    return words;
}

QString field(QString value)
{
    // A tab would add a field and a line break would end the line, so each becomes a space and the
    // field count stays the same after join and split.
    for (QChar &c : value) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return value;
}

QString dayText(const QDate &day)
{
    // An unset date writes an empty field, which parseDay reads back as unset.
    return day.isValid() ? day.toString(QStringLiteral("yyyyMMdd")) : QString();
}

bool parseDay(const QString &text, QDate *day)
{
    // An empty field is an unset date, not an error.
    if (text.isEmpty()) {
        *day = QDate();
        return true;
    }
    *day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    // The length check allows exactly eight characters and no more, and the date must also be
    // valid.
    return text.size() == 8 && day->isValid();
}

} // namespace

QString bedFactsLine(const BedFacts &f)
{
    // A zero flags value writes an empty field, so a bed without badges ends earlier once the
    // empty trailing fields are trimmed.
    QStringList fields {statusWords().value(int(f.status)),
                        field(f.reservation.name),
                        dayText(f.reservation.arrival),
                        field(f.reservation.note),
                        field(f.closedReason),
                        dayText(f.plannedDischarge),
                        field(f.todaysGoal),
                        f.badges.flags ? QString::number(f.badges.flags) : QString(),
                        field(f.badges.infection),
                        field(f.badges.movingAid)};
    // A default BedFacts gives all-empty fields, so nothing is left and the line is empty.
    // Reserved with only a name gives two fields.
    while (!fields.isEmpty() && fields.constLast().isEmpty())
        fields.removeLast();
    return fields.join(QLatin1Char('\t'));
}

bool parseBedFactsLine(const QString &line, BedFacts *facts)
{
    BedFacts f;
    const QStringList fields = line.split(QLatin1Char('\t'));
    // An empty or missing first field finds the empty word at position 0, so it reads as Free. An
    // unknown word gives -1.
    const qsizetype status = statusWords().indexOf(fields.value(0));
    if (status < 0)
        return false;
    f.status = BedStatus(status);
    f.reservation.name = fields.value(1);
    f.reservation.note = fields.value(3);
    f.closedReason = fields.value(4);
    f.todaysGoal = fields.value(6);
    f.badges.infection = fields.value(8);
    f.badges.movingAid = fields.value(9);
    // Facts are built in a local and copied to *facts only at the end, so any false return leaves
    // *facts untouched.
    if (!parseDay(fields.value(2), &f.reservation.arrival) || !parseDay(fields.value(5), &f.plannedDischarge))
        return false;
    if (!fields.value(7).isEmpty()) {
        bool ok = false;
        // Bits outside badge::All are dropped. Text that toUInt cannot read fails the whole line.
        f.badges.flags = fields.value(7).toUInt(&ok) & badge::All; // a later version's badges are not shown
        if (!ok)
            return false;
    }
    *facts = f;
    return true;
}

} // namespace velto
