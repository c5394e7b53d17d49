/*
 * Runs the program from start to end. run locks the ward's store, checks the code page converter,
 * prepares the data folders and loads the accounts before the first login window. After a login,
 * afterLogin shows the splash, the facility form when no facility file exists, and then the board.
 * The board is handed logInAgain for the login after a logout. defaultHooks connects the real
 * windows.
 */
#include "appflow.h"

#include <QApplication>
#include <QWidget>

#include "core/busy.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "facility/facilityinfo.h"
#include "facilitydialog.h"
#include "logindialog.h"
#include "splashscreen.h"
#include "store/errorlog.h"
#include "store/folder/codepagenames.h"
#include "store/wardstart.h"
#include "store/wardstore.h"
#include "wardboardwindow.h"

namespace velto {

AppFlow::AppFlow(AppContext &ctx, AppHooks hooks, int splashMs)
    : m_ctx(ctx)
    , m_hooks(std::move(hooks))
    , m_splashMs(splashMs)
{ }

int AppFlow::run()
{
    BusyGuard busy(m_ctx.busy);
    QString refused;
    if (!m_ctx.store->lock(&refused)) {
        busy.release();
        m_ctx.prompter->errorMsg(refused);
        return 1;
    }
    // From here on, this guard's destructor unlocks the store on every return, including the
    // returns after endProgram.
    struct Unlock {
        WardStore *store;
        ~Unlock() { store->unlock(); }
    } unlock {m_ctx.store};
    QString why;
    if (!textfile::converterUsable(&why)) {
        // Without the code page no record can be read or written safely.
        busy.release();
        m_ctx.prompter->errorMsg(why);
        return 1;
    }
    if (!prepareDataFolders(m_ctx)) {
        busy.release();
        return 1;
    }
    loadAccounts(m_ctx, m_accounts);
    // The login window starts with no failed attempts; logInAgain resets the count the same way
    // for each later login.
    m_ctx.loginAttempts = 0;
    busy.release();
    // Only a store that keeps records as files has folders to repair, and the repair runs before
    // the login, so before any record is read.
    if (m_ctx.store->keepsRecordFiles())
        repairDataFolders(m_ctx); // before any record is read

    LoginDialog login(m_ctx, m_accounts);
    const bool loggedIn = login.exec() == QDialog::Accepted;
    if (!loggedIn) {
        endProgram();
        return login.exhausted() ? 0 : 0;
    }
    afterLogin();
    endProgram();
    return 0;
}

void AppFlow::afterLogin()
{
    // Whether the facility file exists is checked before the splash is shown.
    const bool noFacility = !facilityFileExists(m_ctx);
    if (m_ctx.optionValues.skipSplash != 1) {
        SplashScreen splash(m_ctx, m_splashMs);
        splash.exec();
    }
    // When no facility file exists, the form runs with Cancel disabled; if the hook returns false,
    // the board never opens and the run ends.
    if (noFacility && m_hooks.facilityForm && !m_hooks.facilityForm(m_ctx, true))
        return;
    if (m_hooks.board)
        m_hooks.board(m_ctx, [this] { return logInAgain(); });
}

bool AppFlow::logInAgain()
{
    m_ctx.loginAttempts = 0;
    LoginDialog login(m_ctx, m_accounts);
    return login.exec() == QDialog::Accepted;
}

AppHooks defaultHooks()
{
    AppHooks hooks;
    // With cancelDisabled, the first-start form's answer decides whether the program goes on.
    // Otherwise the form runs and the hook always returns true.
    hooks.facilityForm = [](AppContext &ctx, bool cancelDisabled) {
        if (cancelDisabled)
            return runFirstStartFacilityForm(ctx);
        runFacilityForm(ctx, nullptr, false);
        return true;
    };
    hooks.board = [](AppContext &ctx, const std::function<bool()> &logIn) { openBoard(ctx, logIn); };
    return hooks;
}

void endProgram()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

} // namespace velto
