#pragma once
// History events as the history's tests write them.
#include <QString>

#include "core/history.h"

namespace velto::test {

// Login "kango01" is 山田, any other 鈴木; no room or bed.
inline HistoryEvent historyEvent(const char *id, const char *time, const char *login, const QString &kind,
                                 const QString &patient = QString(), const QString &detail = QString())
{
    HistoryEvent e;
    e.id = QString::fromLatin1(id);
    e.time = QString::fromLatin1(time);
    e.loginId = QString::fromLatin1(login);
    e.staffName = e.loginId == QLatin1String("kango01") ? QStringLiteral("山田") : QStringLiteral("鈴木");
    e.kind = kind;
    e.patientKey = patient;
    e.detail = detail;
    return e;
}

} // namespace velto::test
