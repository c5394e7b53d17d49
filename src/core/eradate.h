#pragma once
// Japanese era dates ("gggee年mm月dd日") and age.
#include <QDate>
#include <QString>

namespace velto {
struct AppContext;

// Pure conversions.
QString eraDateOf(const QDate &date);
// Era birth-date text as the four record lists give it (昭和36年5月10日).
// Returns false when the text is not of that shape or names no real date;
// era years past an era's end are taken as the Gregorian year they give.
bool parseEraBirthDate(const QString &text, QDate *date);
// Gregorian first year of an era name, 0 when unknown.
int eraFirstYear(const QString &era);

QString eraDateToday(AppContext &ctx);
QString eraDateFromCompact(const QString &compact);
// Whole years from birth to day; -1 when either is invalid or birth is later.
int ageOn(const QDate &birth, const QDate &day);

} // namespace velto
