/*
 * Reads and writes comma-joined staff account lines and, before a settings store is saved,
 * replaces the plain passwords in its Pass section by hashes.
 */
#include "accountline.h"

#include "core/settingskeys.h"
#include "passwordhash.h"
#include "settingsstore.h"

namespace velto {

void hashTypedPasswords(SettingsStore &store, int iterations)
{
    const QString section = settingskey::pass::Section;
    const int count = store.value(section, settingskey::pass::Count).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString key = settingskey::pass::account(i);
        StaffAccount a;
        // Numbers run from 1 to the stored Count; a missing or unsplittable line is left as it is,
        // and a password already shaped as a hash is not hashed again.
        if (!store.contains(section, key) || !splitAccountLine(store.value(section, key), &a))
            continue;
        if (!passwordhash::isPasswordHash(a.password)) {
            a.password = passwordhash::hashPassword(a.password, iterations);
            store.setValue(section, key, joinAccountLine(a));
        }
    }
}

bool splitAccountLine(const QString &line, StaffAccount *out)
{
    const int p1 = int(line.indexOf(QLatin1Char(',')));
    if (p1 < 0 || p1 + 1 >= line.size())
        return false;
    const QChar auth = line.at(p1 + 1);
    // isDigit also accepts digits of other scripts, whose code points lie above '9', so only ASCII
    // 0 to 9 pass.
    if (!auth.isDigit() || auth.unicode() > '9')
        return false;
    // The character after the authority is taken as the second comma unseen.
    const int nameStart = p1 + 3;
    if (nameStart > line.size())
        return false;
    const int p3 = int(line.indexOf(QLatin1Char(','), nameStart));
    if (p3 < 0)
        return false;
    StaffAccount a;
    a.loginId = line.left(p1);
    a.authority = static_cast<Authority>(auth.unicode() - '0');
    a.staffName = line.mid(nameStart, p3 - nameStart);
    // The name stops at the next comma and the password takes the rest, commas included:
    // "n1,2,Ann,a,b" gives password "a,b".
    a.password = line.mid(p3 + 1);
    *out = a;
    return true;
}

QString joinAccountLine(const StaffAccount &a)
{
    return a.loginId + QLatin1Char(',') + QString::number(storedAuthority(a.authority)) + QLatin1Char(',') + a.staffName
           + QLatin1Char(',') + a.password;
}

} // namespace velto
