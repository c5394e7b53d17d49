/*
 * Asks for a login ID and password, and on OK acts on what loginCheck returns for the typed
 * values. After a successful login it remembers the ID on this terminal. If the built-in password
 * is still in use, it warns and offers a password change, and it accepts either way. Try-again
 * results put focus back on the named field. Exhaustion marks m_exhausted and rejects. Whenever
 * the window is shown or activated, focus goes to the ID box if it is empty and to the password
 * box otherwise.
 */
#include "logindialog.h"
#include "passwordbox.h"
#include "passworddialog.h"
#include "staff/staffadmin.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velto {

LoginDialog::LoginDialog(AppContext &ctx, AccountTable &table, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_table(table)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velto　ログイン"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/velto.png")));

    auto *label1 = new QLabel(QStringLiteral("ログインID"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_loginId = latinLineEdit(QStringLiteral("txtLoginID"), 20, this);
    // The ID that logged in last on this terminal; none at the first start.
    m_loginId->setText(rememberedLoginId(*ctx.settings));
    auto *label2 = new QLabel(QStringLiteral("パスワード"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_password = passwordLineEdit(QStringLiteral("txtPassword"), 20, this);
    label1->setBuddy(m_loginId);
    label2->setBuddy(m_password);

    auto *ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Being the default button, OK lets Enter in either field submit the login.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_loginId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setMinimumWidth(360);

    setTabOrder(m_loginId, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool LoginDialog::event(QEvent *e)
{
    // The base handler runs first, so focus is set after Qt's own activation handling; a
    // remembered ID lets the user type the password at once.
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        (m_loginId->text().isEmpty() ? m_loginId : m_password)->setFocus(Qt::ActiveWindowFocusReason);
    return r;
}

void LoginDialog::logIn()
{
    const LoginResult r = loginCheck(m_ctx, m_table, m_loginId->text(), m_password->text());
    switch (r.kind) {
    case LoginResult::LoggedIn:
        // Not remembered, the ID is only typed again: nothing to tell.
        rememberLoginId(*m_ctx.settings, m_loginId->text());
        if (onBuiltInPassword(m_ctx.currentAccount, m_password->text())) {
            // Asked again at the next login when cancelled.
            m_ctx.prompter->warnMsg(stafftext::BuiltInPasswordLeft);
            StaffAdmin admin(m_ctx);
            // changeOwnPassword is given a callback that shows PasswordDialog modally and reports
            // whether the user accepted it.
            admin.changeOwnPassword([&] {
                PasswordDialog dlg(admin, this);
                return dlg.exec() == QDialog::Accepted;
            });
        }
        // The dialog accepts whether or not the password was changed.
        accept();
        break;
    case LoginResult::TryAgain: {
        // focusControl names a control by object name; any name other than the password box's
        // sends focus to the ID box.
        QLineEdit *box = r.focusControl == m_password->objectName() ? m_password : m_loginId;
        box->setFocus();
        box->selectAll(); // typing again replaces it
        break;
    }
    case LoginResult::Exhausted:
        // Lets the caller tell used-up attempts from a plain cancel, since both reject.
        m_exhausted = true;
        reject();
        break;
    case LoginResult::Aborted:
        // The dialog stays open and nothing changes.
        break;
    }
}

} // namespace velto
