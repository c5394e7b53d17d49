/*
 * Reads the staff account lines kept in the ward settings, checks logins and leave-wall requests
 * against them, and keeps the login ID remembered on this terminal. loginCheck and checkLeaveWall
 * split lines with splitAccountLine and compare passwords through passwordMatches. passwordMatches
 * accepts a hash, or plain text only when ctx has no store or the store reports no ward settings.
 * A refusal for an unknown ID goes through checkAgainstNoAccount, so it costs one hash check just
 * like a known ID. loginCheck counts attempts in ctx.loginAttempts and answers Exhausted from the
 * third failure on.
 */
#include "accounts.h"

#include <limits>

#include "core/accountline.h"
#include "core/busy.h"
#include "core/passwordhash.h"
#include "core/settingskeys.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// Counts and options are 16-bit in the stored format.
bool toShort(const QString &text, int *out)
{
    // Surrounding spaces are trimmed, and a value such as "40000" parses as an int but is refused.
    // On failure, *out is left untouched.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return false;
    *out = v;
    return true;
}

// An unknown ID costs the same check as a known one, so the time a refusal
// takes does not tell which IDs exist.
void checkAgainstNoAccount(const QString &typed)
{
    // The hash is made once, on first use, and reused. Only the cost of the verify matters, so its
    // result is dropped.
    static const QString noAccount = passwordhash::hashPassword(QStringLiteral("velto-no-account"));
    passwordhash::verifyPassword(typed, noAccount);
}
} // namespace

bool passwordMatches(const AppContext &ctx, const QString &stored, const QString &typed)
{
    if (passwordhash::isPasswordHash(stored))
        return passwordhash::verifyPassword(typed, stored);
    // The shared ward file and the database never held a password as typed.
    const bool hashedOnly = ctx.store && ctx.store->wardSettings();
    return !hashedOnly && stored == typed;
}

bool loadAccounts(AppContext &ctx, AccountTable &table)
{
    int count = 0;
    // A count of zero or below gives an empty table, which still replaces the old one.
    if (!toShort(wardSettings(ctx).value(settingskey::pass::Section, settingskey::pass::Count), &count)) {
        writeErrorLog(ctx, ErrorSource::Accounts);
        return false;
    }
    AccountTable fresh;
    for (int i = 1; i <= count; ++i)
        fresh.lines.append(wardSettings(ctx).value(settingskey::pass::Section, settingskey::pass::account(i)));
    // The table is assigned only here, so the early return above leaves the caller's lines as they
    // were.
    table = fresh;
    return true;
}

bool loginIdTaken(const AccountTable &table, int count, const QString &loginId)
{
    // count is capped at the table size, so count 5 with 3 lines checks 3. The ID is compared
    // exactly with the text before the first comma.
    const int n = std::min(count, table.count());
    for (int i = 0; i < n; ++i) {
        const QString &line = table.lines.at(i);
        const int comma = int(line.indexOf(QLatin1Char(',')));
        if (comma < 0)
            continue;
        if (line.left(comma) == loginId)
            return true;
    }
    return false;
}

bool readOptionValues(const SettingsStore &store, OptionValues *out)
{
    OptionValues v;
    const QString s = settingskey::option::Section;
    // The checks stop at the first bad value. *out is written only when all three values parse.
    if (!toShort(store.value(s, settingskey::option::BackupOnOff), &v.backupOnOff)
        || !toShort(store.value(s, settingskey::option::BackupOffTime), &v.backupOffTime)
        || !toShort(store.value(s, settingskey::option::SkipSplash), &v.skipSplash))
        return false;
    *out = v;
    return true;
}

QString authorityCaption(Authority authority)
{
    return isRestricted(authority) ? QStringLiteral("制限スタッフ") : QStringLiteral("全権限");
}

QString authorityDescription(Authority authority)
{
    return isRestricted(authority) ? QStringLiteral("閲覧はできますが、患者情報等の情報を書き換えることができません。")
                                   : QStringLiteral("全ての権限があります。");
}

LoginResult loginCheck(AppContext &ctx, AccountTable &table, const QString &loginId, const QString &password)
{
    // The guard holds ctx.busy for the whole check. Both exits release it before a log entry or
    // message box follows.
    BusyGuard busy(ctx.busy);
    // The attempt is counted before anything can fail, so an Aborted check also uses one up.
    ctx.loginAttempts += 1;
    auto abort = [&] {
        busy.release();
        writeErrorLog(ctx, ErrorSource::Login);
        return LoginResult {LoginResult::Aborted, {}};
    };

    // The result is ignored: after a bad count the table keeps its earlier lines, and the check
    // runs against those.
    loadAccounts(ctx, table);

    bool matched = false;
    bool idKnown = false;
    StaffAccount match;
    // One malformed line aborts the whole check, even if a later line would match. A line with
    // this ID but another password does not stop the search.
    for (const QString &line : std::as_const(table.lines)) {
        StaffAccount a;
        if (!splitAccountLine(line, &a))
            return abort();
        if (a.loginId == loginId) {
            idKnown = true;
            if (passwordMatches(ctx, a.password, password)) {
                matched = true;
                match = a;
                break;
            }
        }
    }

    OptionValues options;
    // The options are read even after a failed match. A failure here aborts even a matched login,
    // before ctx.currentAccount is set.
    if (!readOptionValues(wardSettings(ctx), &options))
        return abort();
    ctx.optionValues = options;

    busy.release();
    if (matched) {
        ctx.currentAccount = match;
        return {LoginResult::LoggedIn, {}};
    }

    if (!idKnown)
        checkAgainstNoAccount(password);
    // A wrong ID reads as a wrong password: the window never tells which
    // IDs exist. Told, not asked: there is nothing to answer.
    const QString reason = QStringLiteral("パスワードが間違えています。");
    const QString focus = QStringLiteral("txtPassword");
    // Attempts 1 and 2 warn with two and then one try left, and attempt 3 or later ends with
    // Exhausted. Nothing here resets the counter.
    if (ctx.loginAttempts == 1) {
        ctx.prompter->errorMsg(reason + QStringLiteral("あと２回です。"));
    } else if (ctx.loginAttempts == 2) {
        ctx.prompter->errorMsg(reason + QStringLiteral("あと１回です。"));
    } else {
        ctx.prompter->errorMsg(QStringLiteral("ログイン失敗しました。処理を終了します。") + QChar('\r')
                               + QStringLiteral("コンピュータ管理者に問い合わせてください。"));
        return {LoginResult::Exhausted, focus};
    }
    return {LoginResult::TryAgain, focus};
}

QString rememberedLoginId(const SettingsStore &local)
{
    return local.value(loginkey::Section, loginkey::LastLoginId);
}

bool rememberLoginId(SettingsStore &local, const QString &loginId)
{
    // The write is skipped when the same ID is already stored, so a repeated login leaves the file
    // untouched.
    if (local.contains(loginkey::Section, loginkey::LastLoginId) && rememberedLoginId(local) == loginId)
        return true;
    local.setValue(loginkey::Section, loginkey::LastLoginId, loginId);
    if (local.commit())
        return true;
    local.reload(); // what did not reach the file is not kept either
    return false;
}

bool mayLeaveWall(const StaffAccount &onWall, const StaffAccount &leaving)
{
    // The same ID may always leave. Any other account may leave only when it has full authority
    // and the account on the wall is restricted.
    if (leaving.loginId == onWall.loginId)
        return true;
    return isRestricted(onWall.authority) && hasFullAuthority(leaving.authority);
}

bool leavingWallAsksLoginId(const StaffAccount &onWall)
{
    return isRestricted(onWall.authority);
}

LeaveWallResult checkLeaveWall(AppContext &ctx, const QString &loginId, const QString &password)
{
    const StaffAccount &onWall = ctx.currentAccount;
    // An empty ID or the wall's own ID is checked against the password kept in ctx.currentAccount,
    // without reading the store.
    if (loginId.isEmpty() || loginId == onWall.loginId)
        return passwordMatches(ctx, onWall.password, password) ? LeaveWallResult::Leaves
                                                               : LeaveWallResult::WrongPassword;
    AccountTable table;
    // Other IDs are looked up only when the wall account is restricted and the table loads.
    // Otherwise control falls through below, so with a full-authority account on the wall any
    // other ID reads as a wrong password.
    if (leavingWallAsksLoginId(onWall) && loadAccounts(ctx, table)) {
        for (const QString &line : std::as_const(table.lines)) {
            StaffAccount a;
            if (!splitAccountLine(line, &a) || a.loginId != loginId)
                continue;
            if (!passwordMatches(ctx, a.password, password))
                return LeaveWallResult::WrongPassword;
            return mayLeaveWall(onWall, a) ? LeaveWallResult::Leaves : LeaveWallResult::NotAllowed;
        }
    }
    // Reached for unknown IDs and refused lookups, and costs one hash check like a known ID.
    checkAgainstNoAccount(password);
    return LeaveWallResult::WrongPassword;
}

} // namespace velto
