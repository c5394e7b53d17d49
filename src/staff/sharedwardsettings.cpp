#include "sharedwardsettings.h"

#include <QDir>
#include <QFileInfo>

#include "accounts.h"
#include "core/wardlocation.h"

namespace velto {

SharedWardSettings::SharedWardSettings(const QString &dataFolder, int iterations)
    : SettingsStore(QDir(dataFolder).filePath(SharedWardSettingsFile), Sharing::Group)
    , m_iterations(iterations)
    , m_found(QFileInfo::exists(filePath()))
{ }

bool SharedWardSettings::commit(QString *error)
{
    // The folder, its DB and, once there, this file are never made anew: in
    // a share unmounted meanwhile they would start a ward of their own.
    const QString folder = QFileInfo(filePath()).absolutePath();
    for (const QString &path : {folder, QDir(folder).filePath(QStringLiteral("DB"))}) {
        if (!QFileInfo(path).isDir()) {
            if (error)
                *error = wardlocationtext::notFound(path);
            return false;
        }
    }
    if (m_found && !QFileInfo::exists(filePath())) {
        if (error)
            *error = wardlocationtext::notFound(filePath());
        return false;
    }
    const QString section = QStringLiteral("Pass");
    const int count = value(section, QStringLiteral("cnt")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString key = QStringLiteral("user%1").arg(i);
        StaffAccount a;
        if (!contains(section, key) || !splitAccountLine(value(section, key), &a))
            continue;
        if (!passwordhash::isPasswordHash(a.password)) {
            a.password = passwordhash::hashPassword(a.password, m_iterations);
            setValue(section, key, joinAccountLine(a));
        }
    }
    if (!SettingsStore::commit(error))
        return false;
    m_found = true;
    return true;
}

} // namespace velto
