#pragma once
#include <QList>
#include <QString>

namespace velto {
namespace platform {
class InstanceLock;
}

namespace startuptext {
// Another run holds the data folder. The line after it names the computer
// and the login account that hold it, or only the computer when it is
// another one and the lock does not name the account.
QString alreadyRunning(const QString &computer = QString(), const QString &account = QString());
// The lock file of the data folder could not be made.
QString lockNotCreated(const QString &lockPath);
// The settings file exists but cannot be read.
QString settingsUnreadable(const QString &settingsPath);
// A change a crash interrupted could not be finished; why names the file.
QString changeNotCompleted(const QString &why);
} // namespace startuptext

// Takes the data folder's lock for the run. False when another run, on this
// computer or another, holds it or it cannot be made; *message says which.
bool lockDataFolder(platform::InstanceLock &lock, QString *message);

// The first-start values in the order they are written.
struct SettingDefault {
    QString section, key, value;
};
const QList<SettingDefault> &firstStartSettings();

} // namespace velto
