/*
 * Converts between Gregorian dates and era-dated text, and works out ages. Both directions use one
 * latest-first era table: formatting picks the first era begun on or before the date, and parsing
 * adds the era year to the era's first Gregorian year.
 */
#include "eradate.h"

#include <QRegularExpression>

#include "appcontext.h"

namespace velto {

namespace {
struct Era {
    const char16_t *name;
    QDate begins;
    int firstYear;
};

// Latest first: a date belongs to the latest era begun on or before it.
const Era kEras[] = {
    {u"令和", QDate(2019, 5, 1), 2019},  {u"平成", QDate(1989, 1, 8), 1989}, {u"昭和", QDate(1926, 12, 25), 1926},
    {u"大正", QDate(1912, 7, 30), 1912}, {u"明治", QDate(), 1868},
};

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

int eraFirstYear(const QString &era)
{
    for (const Era &e : kEras)
        if (era == QString::fromUtf16(e.name))
            return e.firstYear;
    return 0;
}

QString eraDateOf(const QDate &date)
{
    if (!date.isValid())
        return {};
    for (const Era &e : kEras) {
        // 明治 has no start date, so it takes every date before 大正. Example: 2019-05-01 gives
        // 令和01年05月01日, because 2019 − 2019 + 1 = 1.
        if (!e.begins.isValid() || date >= e.begins) {
            return QString::fromUtf16(e.name) + two(date.year() - e.firstYear + 1) + QStringLiteral("年")
                   + two(date.month()) + QStringLiteral("月") + two(date.day()) + QStringLiteral("日");
        }
    }
    return {};
}

bool parseEraBirthDate(const QString &text, QDate *date)
{
    static const QRegularExpression re(
        QStringLiteral("^(明治|大正|昭和|平成|令和)([0-9]{1,2})年([0-9]{1,2})月([0-9]{1,2})日$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int year = eraFirstYear(m.captured(1)) + m.captured(2).toInt() - 1;
    const QDate d(year, m.captured(3).toInt(), m.captured(4).toInt());
    // Era year 0 still yields a real Gregorian date, so it is refused separately. Example:
    // 昭和36年5月10日 gives 1926 + 36 − 1 = 1961.
    if (!d.isValid() || m.captured(2).toInt() < 1)
        return false;
    if (date)
        *date = d;
    return true;
}

QString eraDateToday(AppContext &ctx)
{
    return eraDateOf(ctx.clock->now().date());
}

QString eraDateFromCompact(const QString &compact)
{
    if (compact.size() != 8)
        return {};
    const QString slash
        = compact.mid(0, 4) + QLatin1Char('/') + compact.mid(4, 2) + QLatin1Char('/') + compact.mid(6, 2);
    const QDate d = QDate::fromString(slash, QStringLiteral("yyyy/MM/dd"));
    // A compact text naming an impossible date comes back unconverted in slash form; a wrong
    // length gives empty.
    if (!d.isValid())
        return slash;
    return eraDateOf(d);
}

int ageOn(const QDate &birth, const QDate &day)
{
    if (!birth.isValid() || !day.isValid() || birth > day)
        return -1;
    int age = day.year() - birth.year();
    // The age is one less until the birthday is reached in day's year, so a 29 February birth
    // turns a year older on 1 March in common years.
    if (birth.month() > day.month() || (birth.month() == day.month() && birth.day() > day.day()))
        --age;
    return age;
}

} // namespace velto
