/*
 * Two settings stores run hashTypedPasswords with their iteration count before handing the commit
 * on to SettingsStore. The shared ward file always does this, and the user's own file does so only
 * when m_keepsAccounts is set.
 */
#include "sharedwardsettings.h"

#include <QDir>

#include "accounts.h"

namespace velto {

SharedWardSettings::SharedWardSettings(const QString &dataFolder, int iterations)
    : SettingsStore(QDir(dataFolder).filePath(SharedWardSettingsFile), Sharing::Group)
    , m_iterations(iterations)
{ }

bool SharedWardSettings::commit(QString *error)
{
    hashTypedPasswords(*this, m_iterations);
    return SettingsStore::commit(error);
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
