#include "sharedwardsettings.h"

#include <QDir>
#include <QFileInfo>

#include "core/accountline.h"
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
    hashTypedPasswords(*this, m_iterations);
    if (!SettingsStore::commit(error))
        return false;
    m_found = true;
    return true;
}

UserSettings::UserSettings(QString filePath, int iterations)
    : SettingsStore(std::move(filePath))
    , m_iterations(iterations)
{ }

bool UserSettings::commit(QString *error)
{
    if (m_keepsAccounts)
        hashTypedPasswords(*this, m_iterations);
    return SettingsStore::commit(error);
}

} // namespace velto
