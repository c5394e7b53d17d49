#pragma once
// The table of staff account lines kept in section "Pass", the login and
// who may leave the wall.
#include <QStringList>

#include "core/accountline.h"
#include "core/appcontext.h"
#include "core/settingskeys.h"

namespace velto {

// Whether typed is the password kept as stored: a PBKDF2 hash, or, in the
// user's own settings file only, a password an older version kept as typed.
bool passwordMatches(const AppContext &ctx, const QString &stored, const QString &typed);

struct AccountTable {
    QStringList lines; // position i (1-based) is lines[i-1]
    int count() const { return int(lines.size()); }
};

// Rebuilds the table from the store; on a missing or bad "cnt" the failure
// is reported and the table keeps its previous contents.
bool loadAccounts(AppContext &ctx, AccountTable &table);

// True when one of the first `count` lines has exactly this login ID.
bool loginIdTaken(const AccountTable &table, int count, const QString &loginId);

// Reads the three option values; false when one is missing or not a number.
bool readOptionValues(const SettingsStore &store, OptionValues *out);

// Text of the authority choice ("制限スタッフ" / "全権限").
QString authorityCaption(Authority authority);
QString authorityDescription(Authority authority);

// Login check of the login window, one press of OK.
struct LoginResult {
    enum Kind {
        LoggedIn,  // ctx.currentAccount is set
        TryAgain,  // warning shown; focus goes to focusControl
        Exhausted, // third failure: the program ends
        Aborted,   // unexpected failure reported; the window stays
    } kind;
    QString focusControl;
};

LoginResult loginCheck(AppContext &ctx, AccountTable &table, const QString &loginId, const QString &password);

// The login ID offered at the next start on this terminal: the last one that
// logged in, kept in the user's own file, never with its password.
namespace loginkey = settingskey::display;
QString rememberedLoginId(const SettingsStore &local);
// False when the file could not be written; the login stands all the same.
bool rememberLoginId(SettingsStore &local, const QString &loginId);

// Who takes the board off the wall: the account that put it there, and,
// when that account is restricted, any account with full authority (which
// then types its login ID as well).
bool mayLeaveWall(const StaffAccount &onWall, const StaffAccount &leaving);
bool leavingWallAsksLoginId(const StaffAccount &onWall);

enum class LeaveWallResult {
    Leaves,
    WrongPassword, // an unknown ID reads the same
    NotAllowed,    // the right password of an account that may not
};
// One press of OK in the leave dialog; ctx.currentAccount is on the wall.
// An empty loginId stands for that account.
LeaveWallResult checkLeaveWall(AppContext &ctx, const QString &loginId, const QString &password);

} // namespace velto
