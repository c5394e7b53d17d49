#include "wardstart.h"

#include <QFileInfo>

#include "core/appcontext.h"
#include "core/eradate.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "core/wardlocation.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/folder/folderchange.h"
#include "store/wardstore.h"

namespace velto {

namespace { } // namespace

bool prepareDataFolders(AppContext &ctx)
{
    // Defaults in place of an unreadable file would drop every account and
    // bring the documented first password back. So would an emptied file
    // where the ward keeps its accounts: only a missing one is a first start.
    SettingsStore &ward = wardSettings(ctx);
    for (const SettingsStore *file : std::initializer_list<const SettingsStore *> {ctx.settings, &ward}) {
        if (!file->readable() || (file == &ward && file->holdsNoSection())) {
            ctx.prompter->errorMsg(startuptext::settingsUnreadable(file->filePath()));
            return false;
        }
    }
    // The error log stays beside the program, whatever keeps the ward.
    const QString log = ctx.path(QStringLiteral("log"));
    const QFileInfo fi(log);
    if (fi.exists() ? !fi.isDir() : !textfile::makeDataFolder(log)) {
        writeErrorLog(ctx, ErrorSource::Start);
        return false;
    }
    // No change keeps its intent here: one found here refuses the start.
    QString why;
    if (!folderchange::completeInterruptedChange(log, &why)) {
        ctx.prompter->errorMsg(why);
        return false;
    }
    if (!ctx.store->prepare(&why)) {
        if (why.isEmpty())
            writeErrorLog(ctx, ErrorSource::Start);
        else
            ctx.prompter->errorMsg(why);
        return false;
    }
    folderchange::removeStaleStagingFiles(log);
    ctx.todayEraDate = eraDateToday(ctx);

    // The first start of a ward: its built-in account and options, where the
    // ward keeps them (the settings file, or the ward database).
    if (ward.isEmpty()) {
        for (const SettingDefault &d : firstStartSettings())
            ward.setValue(d.section, d.key, d.value);
        if (!ward.commit(&why)) {
            // A terminal starting at the same moment may have seeded it.
            const bool seededElsewhere = ward.commitConflicted();
            ward.reload();
            if (!seededElsewhere || ward.isEmpty()) {
                writeErrorLog(ctx, ErrorSource::Start);
                return false;
            }
        }
    }
    return true;
}

} // namespace velto
