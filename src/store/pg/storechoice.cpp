/*
 * Chooses where the ward lives: a FolderStore over a folder, or, when a database connection string
 * is given, a PgStore that must connect before it is handed out. Both openWardStore overloads pass
 * database choices to openDatabaseStore, which returns nullptr with *message set when opening
 * fails, so callers must check the pointer.
 */
#include "storechoice.h"

#include <QFileInfo>

#include "connectionstring.h"
#include "core/platform.h"
#include "core/settingsstore.h"
#include "core/wardlocation.h"
#include "pgstore.h"
#include "store/folder/folderstore.h"
#include "store/sharedwardsettings.h"

namespace velto {

namespace {
std::unique_ptr<WardStore> openDatabaseStore(const QString &database, const SettingsStore &settings, QString *message,
                                             int passwordIterations);
}

std::unique_ptr<WardStore> openWardStore(const QString &appDir, const SettingsStore &settings, QString *message,
                                         int passwordIterations)
{
    // An empty result keeps the ward in the folder store at appDir.
    const QString database = connectionstring::wardDatabase(settings);
    if (database.isEmpty())
        return std::make_unique<FolderStore>(appDir);
    return openDatabaseStore(database, settings, message, passwordIterations);
}

std::unique_ptr<WardStore> openWardStore(const WardLocation &where, const SettingsStore &settings, QString *message,
                                         int passwordIterations)
{
    // A database named by the location wins over its data folder.
    if (!where.database.isEmpty())
        return openDatabaseStore(where.database, settings, message, passwordIterations);
    if (!where.named)
        return std::make_unique<FolderStore>(where.dataFolder);
    return std::make_unique<FolderStore>(where.dataFolder, QString(),
                                         std::make_unique<SharedWardSettings>(where.dataFolder, passwordIterations));
}

namespace {
std::unique_ptr<WardStore> openDatabaseStore(const QString &database, const SettingsStore &settings, QString *message,
                                             int passwordIterations)
{
    // The lock file sits in the folder of this user's settings file.
    const QString lockFolder = QFileInfo(settings.filePath()).absolutePath();
    auto store = std::make_unique<PgStore>(database, platform::instanceLockPath(lockFolder));
    QString error;
    if (!store->open(&error, passwordIterations)) {
        *message = store->connected() ? error : connectionstring::connectFailure(database, error);
        return nullptr;
    }
    // A new account's first start: nothing has made its settings folder yet
    // (the ward's keys may all come from the system-wide file).
    platform::makeOwnerOnlyFolder(lockFolder);
    return store;
}
} // namespace

} // namespace velto
