/*
 * Backs the staff list and its dialogs. StaffAdmin keeps a working copy of the account lines
 * (m_table), the selected row (-1 for none), the account being edited (m_account) and an add or
 * properties mode. load refreshes the ward store and snapshots the lines into m_savedLines. Edits
 * change only m_table until apply rewrites the whole section, commits, and records the history
 * events that staffChangeEvents derives from the snapshot and the new lines. setLineData must run
 * before m_account is trusted for the selected row. The administrator login may add, delete and
 * set any password, while the other accounts may change only their own name and password.
 */
#include "staffadmin.h"

#include "core/busy.h"
#include "core/settingskeys.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/wardstore.h"

namespace velto {

StaffAdmin::StaffAdmin(AppContext &ctx)
    : m_ctx(ctx)
{ }

void StaffAdmin::load()
{
    BusyGuard busy(m_ctx.busy);
    // The store is refreshed first so that loadAccounts reads its current contents.
    wardSettings(m_ctx).refresh();
    loadAccounts(m_ctx, m_table);
    // This snapshot is compared with m_table in apply to find what changed.
    m_savedLines = m_table.lines;
    m_selected = m_table.count() > 0 ? 0 : -1;
}

StaffRow StaffAdmin::row(int index) const
{
    StaffRow r;
    if (index < 0 || index >= m_table.count())
        return r;
    const QString &line = m_table.lines.at(index);
    const int comma = int(line.indexOf(QLatin1Char(',')));
    // Lines are parsed leniently. A line without a comma is all login ID with full authority, and
    // a "1" right after the first comma means restricted, so "nurse,1" gives nurse, Restricted.
    r.loginId = comma < 0 ? line : line.left(comma);
    r.authority
        = (comma >= 0 && line.mid(comma + 1, 1) == QLatin1String("1")) ? Authority::Restricted : Authority::Full;
    r.caption = authorityCaption(r.authority);
    return r;
}

void StaffAdmin::setSelectedRow(int index)
{
    // An index out of range clears the selection to -1.
    m_selected = (index >= 0 && index < m_table.count()) ? index : -1;
}

QString StaffAdmin::selectedLoginId() const
{
    return m_selected < 0 ? QString() : row(m_selected).loginId;
}

bool StaffAdmin::isAdministrator() const
{
    // The administrator is recognised only by its login ID.
    return m_ctx.currentAccount.loginId == stafftext::administrator();
}

StaffListRights StaffAdmin::rights() const
{
    StaffListRights r;
    const bool admin = isAdministrator();
    r.add = admin;
    r.del = admin;
    r.pass = admin;
    return r;
}

PasswordFrame StaffAdmin::passwordFrame() const
{
    PasswordFrame f;
    const QString s = selectedLoginId();
    f.caption = s + QStringLiteral(" のパスワード");
    f.hint = s + QStringLiteral(" のパスワードを変更するには、[パスワードの設定]をクリックしてください。");
    // Everyone may set his own password; the administrator anyone's.
    f.passEnabled = (m_selected >= 0 && s == m_ctx.currentAccount.loginId) || isAdministrator();
    f.delEnabled = isAdministrator();
    return f;
}

bool StaffAdmin::deleteSelected()
{
    if (m_selected < 0)
        return false;
    const QString s = selectedLoginId();
    // The administrator row can never be deleted.
    if (s == stafftext::administrator()) {
        m_ctx.prompter->errorMsg(stafftext::doNotDelete(s));
        return false;
    }
    if (!m_ctx.prompter->confirmYesNo(stafftext::confirmDelete(s)))
        return false;
    // Only the working table changes, and nothing is stored until apply. Deleting the last row
    // selects the new last one, and deleting the only row leaves -1.
    m_table.lines.removeAt(m_selected);
    // The row that moved up into the place is selected next.
    if (m_selected >= m_table.count())
        m_selected = m_table.count() - 1;
    return true;
}

bool StaffAdmin::setLineData()
{
    StaffAccount a;
    // A missing selection or an unsplittable line is logged as a StaffLine error, and m_account is
    // left as it was.
    if (m_selected < 0 || !splitAccountLine(m_table.lines.at(m_selected), &a)) {
        writeErrorLog(m_ctx, ErrorSource::StaffLine);
        return false;
    }
    m_account = a;
    return true;
}

bool StaffAdmin::setPassword(const std::function<bool()> &askPassword)
{
    // Without the account read, the line would take another account's fields.
    if (!setLineData())
        return false;
    // The new password reaches the line only through m_account.password, as passwordOk sets it. A
    // false return leaves the line unchanged.
    if (!askPassword())
        return false;
    m_table.lines[m_selected] = joinAccountLine(m_account);
    return true;
}

bool StaffAdmin::passwordOk(const QString &password, const QString &again)
{
    // The mismatch is reported and m_account keeps its old password.
    if (again != password) {
        m_ctx.prompter->errorMsg(stafftext::passwordMismatch());
        return false;
    }
    m_account.password = password;
    return true;
}

StaffDialogState StaffAdmin::staffDialogState()
{
    StaffDialogState st;
    // Add mode shows empty fields with a Next button and reads no line.
    if (m_mode == AddMode) {
        st.caption = stafftext::newStaffCaption();
        st.okCaption = stafftext::nextButton();
        return st;
    }

    st.okCaption = stafftext::okButton();
    // The dialog is marked invalid after the OK caption is set, and the fields stay empty.
    if (!setLineData()) {
        st.valid = false;
        return st;
    }
    st.loginId = m_account.loginId;
    st.staffName = m_account.staffName;
    st.caption = m_account.loginId + QStringLiteral(" のﾌﾟﾛﾊﾟﾃｨ");

    // Its own authority is shown; the other choice is closed.
    st.checkedAuthority = isRestricted(m_account.authority) ? Authority::Restricted : Authority::Full;
    st.option1Enabled = isRestricted(st.checkedAuthority);
    st.option2Enabled = hasFullAuthority(st.checkedAuthority);

    const bool admin = isAdministrator();
    const bool own = m_account.loginId == m_ctx.currentAccount.loginId;
    if (!own) {
        // Others look only, unless the administrator is at work.
        st.userEnabled = admin;
        st.nameEnabled = admin;
        st.okEnabled = admin;
    } else {
        // A user may rename himself, but not change his login ID or authority.
        st.userEnabled = false;
        st.nameEnabled = true;
        st.okEnabled = true;
    }
    // The administrator overrides the own/others split. On its own row the login ID and the
    // restricted choice stay closed, so that account keeps full authority. On any other row every
    // field opens.
    if (admin) {
        if (m_account.loginId == stafftext::administrator()) {
            st.userEnabled = false;
            st.option1Enabled = false;
            st.nameEnabled = true;
            st.option2Enabled = true;
        } else {
            st.userEnabled = true;
            st.nameEnabled = true;
            st.option1Enabled = true;
            st.option2Enabled = true;
        }
    }
    return st;
}

StaffOkResult StaffAdmin::staffDialogOk(const StaffEntry &entry, const std::function<bool()> &askPassword)
{
    auto refuse = [&](const QString &message, const char *focus) {
        m_ctx.prompter->errorMsg(message);
        return StaffOkResult {false, QString::fromLatin1(focus)};
    };

    // The administrator ID is refused before any other check, yet the call returns true with no
    // focus, like a cancel, and the table stays as it was.
    if (entry.loginId == stafftext::administrator()) {
        m_ctx.prompter->errorMsg(stafftext::adminForbidden());
        return {true, {}};
    }
    // Checks run login ID first, then name, then authority. Only the first failure is shown, and
    // focus goes to its control.
    if (entry.loginId.isEmpty())
        return refuse(stafftext::loginIdEmpty(), "txtUser");
    // A comma would split the stored line in the wrong place.
    if (entry.loginId.contains(QLatin1Char(',')))
        return refuse(stafftext::loginIdComma(), "txtUser");
    // Both go into every record this account saves, in code page 932.
    if (const QString why = textfile::fieldRefusal(stafftext::loginIdLabel(), entry.loginId); !why.isEmpty())
        return refuse(why, "txtUser");
    if (entry.staffName.isEmpty())
        return refuse(stafftext::staffNameEmpty(), "txtName");
    if (entry.staffName.contains(QLatin1Char(',')))
        return refuse(stafftext::staffNameComma(), "txtName");
    if (const QString why = textfile::fieldRefusal(stafftext::staffNameLabel(), entry.staffName); !why.isEmpty())
        return refuse(why, "txtName");
    if (!isRestricted(entry.authority) && !hasFullAuthority(entry.authority))
        return refuse(stafftext::noAuthority(), "SSTab1");

    if (m_mode == AddMode) {
        // A new account starts with no password of any other account.
        m_account = StaffAccount {};
        // A cancelled password prompt returns true and adds nothing.
        if (!askPassword())
            return {true, {}}; // cancelled: nothing is added
    }
    // In properties mode the line takes the password that setLineData read in staffDialogState, so
    // that call must have run for this row.
    if (!passCheck(entry))
        return {false, QStringLiteral("txtUser")};
    return {true, {}};
}

bool StaffAdmin::passCheck(const StaffEntry &entry)
{
    StaffAccount a;
    a.loginId = entry.loginId;
    // Any authority that is not restricted is stored as Full.
    a.authority = isRestricted(entry.authority) ? Authority::Restricted : Authority::Full;
    a.staffName = entry.staffName;
    a.password = m_account.password;
    const QString line = joinAccountLine(a);

    if (m_mode == PropertiesMode) {
        if (m_selected >= 0)
            m_table.lines[m_selected] = line;
        return true;
    }
    // In add mode, an ID already present in any row is refused.
    if (loginIdTaken(m_table, m_table.count(), entry.loginId)) {
        m_ctx.prompter->errorMsg(stafftext::loginIdTaken());
        return false;
    }
    m_table.lines.append(line);
    return true;
}

bool StaffAdmin::apply()
{
    const int n = m_table.count();
    // An empty table is never written, and true is returned with nothing stored.
    if (n <= 0)
        return true;
    SettingsStore &store = wardSettings(m_ctx);
    const QString section = settingskey::pass::Section;
    // The whole section is cleared and rewritten, so no keys numbered beyond the new count are
    // left from a longer list.
    store.removeSection(section);
    store.setValue(section, settingskey::pass::Count, QString::number(n));
    for (int i = 0; i < n; ++i)
        store.setValue(section, settingskey::pass::account(i + 1), m_table.lines.at(i));
    QString error;
    if (!store.commit(&error)) {
        // The store goes back to what the file holds; the table keeps the
        // changes so that Apply can be tried again.
        store.reload();
        if (store.commitConflicted()) {
            // Another administrator changed the accounts first: show theirs,
            // so neither drops the other's accounts.
            m_ctx.prompter->infoMsg(storetext::ChangedElsewhere);
            // Reloading replaces m_table, so this administrator's unsaved edits are dropped.
            load();
            return false;
        }
        m_ctx.prompter->errorMsg(error);
        return false;
    }
    // Recorded once the accounts are stored: a settings file and the
    // ward's history cannot change in one step.
    WardChange recorded;
    // The diff is taken against the snapshot from load or from the last successful apply, and the
    // snapshot then moves forward. A history failure is reported, but apply still returns true
    // because the accounts are stored.
    recorded.events = staffChangeEvents(m_ctx, m_savedLines, m_table.lines);
    m_savedLines = m_table.lines;
    if (!recorded.isEmpty() && m_ctx.store && m_ctx.store->apply(recorded, &error) != ChangeResult::Done)
        m_ctx.prompter->errorMsg(stafftext::HistoryNotRecorded);
    return true;
}

bool StaffAdmin::changeOwnPassword(const std::function<bool()> &askPassword)
{
    // Reloads so that the change starts from the stored accounts, not from unsaved edits.
    load();
    int own = -1;
    // If the ID appears on more than one row, the last one wins.
    for (int i = 0; i < rowCount(); ++i)
        if (row(i).loginId == m_ctx.currentAccount.loginId)
            own = i;
    if (own < 0)
        return false;
    setSelectedRow(own);
    if (!setPassword(askPassword))
        return false;
    if (!apply())
        return false;
    // The password as stored (hashed where the store hashes it), so that
    // leaving the wall checks it as the login did.
    load();
    StaffAccount stored;
    // The reload may have changed the rows, so row own is checked again for bounds and login ID
    // before its password is taken.
    if (own < rowCount() && splitAccountLine(m_table.lines.at(own), &stored) && stored.loginId == m_account.loginId)
        m_ctx.currentAccount.password = stored.password;
    return true;
}

bool onBuiltInPassword(const StaffAccount &account, const QString &typedPassword)
{
    // Compares the typed text, not the stored password, and holds only for the administrator ID.
    return account.loginId == stafftext::administrator() && typedPassword == stafftext::BuiltInPassword;
}

QList<HistoryEvent> staffChangeEvents(const AppContext &ctx, const QStringList &before, const QStringList &after)
{
    // Lines that do not split are left out of both lists and produce no event.
    const auto accounts = [](const QStringList &lines) {
        QList<StaffAccount> list;
        for (const QString &line : lines) {
            StaffAccount a;
            if (splitAccountLine(line, &a))
                list << a;
        }
        return list;
    };
    const QList<StaffAccount> old = accounts(before);
    const QList<StaffAccount> now = accounts(after);
    // Returns the first account with the ID, as a pointer into the list that is valid while old
    // and now live.
    const auto find = [](const QList<StaffAccount> &list, const QString &id) -> const StaffAccount * {
        for (const StaffAccount &a : list)
            if (a.loginId == id)
                return &a;
        return nullptr;
    };
    const auto event = [&](const QString &detail) {
        return newHistoryEvent(ctx, historykind::StaffChange, QString(), QString(), QString(), detail);
    };
    QList<HistoryEvent> events;
    // Removals come first, then each current account gives an addition or one change event naming
    // every field that differs. A renamed account with a new password gives one event with both
    // parts joined by 、. A changed login ID shows up as one removal plus one addition.
    for (const StaffAccount &a : old)
        if (!find(now, a.loginId))
            events << event(stafftext::HistoryRemoved.arg(a.loginId, a.staffName));
    for (const StaffAccount &a : now) {
        const StaffAccount *was = find(old, a.loginId);
        if (!was) {
            events << event(stafftext::HistoryAdded.arg(a.loginId, a.staffName));
            continue;
        }
        QStringList parts;
        if (was->staffName != a.staffName)
            parts << stafftext::HistoryName;
        if (was->authority != a.authority)
            parts << stafftext::HistoryAuthority;
        if (was->password != a.password)
            parts << stafftext::HistoryPassword;
        if (!parts.isEmpty())
            events << event(stafftext::HistoryChanged.arg(a.loginId, a.staffName, parts.join(QStringLiteral("、"))));
    }
    return events;
}

} // namespace velto
