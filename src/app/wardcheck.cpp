/*
 * Runs the start-up steps that open a ward's data, with no window, and summarises what they found.
 * checkWard puts a LinePrompter in the context, so every message is collected and every question
 * is answered No. It then takes the store lock, prepares the folders, loads the accounts and the
 * layout, and counts the occupied beds. The wardchecktext helpers format the summary lines.
 */
#include "wardcheck.h"

#include <QDir>

#include "board/boardmodel.h"
#include "board/wardlayout.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "staff/accounts.h"
#include "store/pg/connectionstring.h"
#include "store/wardstart.h"
#include "store/wardstore.h"

namespace velto {

namespace wardchecktext {
QString folder(const QString &path)
{
    return QStringLiteral("データフォルダ: ") + QDir::toNativeSeparators(path);
}
QString database(const QString &name)
{
    return QStringLiteral("データベース: ") + connectionstring::masked(name);
}
QString staff(int count)
{
    return QStringLiteral("職員: %1名").arg(count);
}
QString patients(int count)
{
    return QStringLiteral("入院: %1名").arg(count);
}
} // namespace wardchecktext

int checkWard(AppContext &ctx, const QString &databaseName, QStringList *out, QStringList *err)
{
    LinePrompter prompter;
    // The caller's prompter is kept so that done can put it back. Until then, any prompt raised by
    // the steps below lands in prompter.lines.
    Prompter *shown = ctx.prompter;
    ctx.prompter = &prompter;
    // Each return goes through done, which restores the prompter and appends the collected prompts
    // to *err, on success as well as on failure.
    const auto done = [&](int rc) {
        ctx.prompter = shown;
        *err << prompter.lines;
        return rc;
    };
    QString refused;
    if (!ctx.store->lock(&refused)) {
        *err << refused;
        return done(1);
    }
    // This is declared only after the lock succeeds. Its destructor runs after done has built the
    // return value, so the store is unlocked on every later return.
    struct Unlock {
        WardStore *store;
        ~Unlock() { store->unlock(); }
    } unlock {ctx.store};
    if (!prepareDataFolders(ctx))
        return done(1);
    AccountTable accounts;
    if (!loadAccounts(ctx, accounts))
        return done(1);
    BoardModel model;
    // When the layout cannot be loaded, its reason comes from the model's status and is copied to
    // *err.
    if (!loadWardLayout(ctx, model, QString())) {
        *err << model.status().layoutFault;
        return done(1);
    }
    int occupied = 0;
    // Occupancy is counted from the layout itself. For example, three occupied beds give the line
    // "入院: 3名".
    for (int bed = 0; bed < BoardModel::BedCount; ++bed)
        occupied += model.isOccupied(bed) ? 1 : 0;
    *out << (databaseName.isEmpty() ? wardchecktext::folder(ctx.appDir) : wardchecktext::database(databaseName))
         << wardchecktext::staff(accounts.count()) << wardchecktext::patients(occupied);
    return done(0);
}

} // namespace velto
