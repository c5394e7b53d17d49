#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include "core/platform.h"
#include "core/startup.h"
#include "staff/accounts.h"
#include "store/wardstart.h"
#include "support/files.h"
#include "support/testcontext.h"
#include "ui/appflow.h"
#include "ui/logindialog.h"
#include "ui/messageboxprompter.h"

using namespace velto;

namespace {
// Notes the title screen when it is shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(QStringList *order)
        : m_order(order)
    { }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmSplash"))
            *m_order << o->objectName();
        return false;
    }

private:
    QStringList *m_order;
};

// Answers the password window once it opens: the new password typed twice
// and OK, or Cancel when none is given. Returns whether it opened.
std::shared_ptr<bool> answerPasswordWindow(const QString &newPassword)
{
    auto opened = std::make_shared<bool>(false);
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, opened, newPassword] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("frmPassword"))
            return;
        *opened = true;
        poll->stop();
        if (newPassword.isEmpty()) {
            w->findChild<QPushButton *>("CancelButton")->click();
        } else {
            // Set, not typed: typing lets this timer run again in between.
            w->findChild<QLineEdit *>("txtPassword")->setText(newPassword);
            w->findChild<QLineEdit *>("txtPasswordRet")->setText(newPassword);
            w->findChild<QPushButton *>("OKButton")->click();
        }
        poll->deleteLater();
    });
    poll->start();
    return opened;
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // The first start offers no ID; a wrong ID and a wrong password read
    // alike, as a plain error; the next start offers the ID that logged in
    // last on this terminal, never its password.
    void logsInThroughTheWindow()
    {
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        AccountTable table;
        {
            LoginDialog w(t.ctx, table);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QCOMPARE(w.windowTitle(), QStringLiteral("Velto　ログイン"));
            auto *id = w.findChild<QLineEdit *>("txtLoginID");
            auto *pw = w.findChild<QLineEdit *>("txtPassword");
            QVERIFY(id && pw);
            QCOMPARE(id->text(), QString());
            QCOMPARE(QApplication::focusWidget(), id);
            QCOMPARE(id->maxLength(), 20);
            QCOMPARE(pw->maxLength(), 20);
            QCOMPARE(pw->echoMode(), QLineEdit::Password);
            QCOMPARE(pw->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pw), int('*'));
            QVERIFY(!pw->testAttribute(Qt::WA_InputMethodEnabled));
            QCOMPARE(w.findChild<QPushButton *>("Command1")->text(), QStringLiteral("OK(&O)"));
            QCOMPARE(w.findChild<QPushButton *>("Command2")->text(), QStringLiteral("ｷｬﾝｾﾙ(&C)"));

            // An unknown ID: the same words as a wrong password, OK only.
            QTest::keyClicks(id, "Admin");
            QTest::keyClick(id, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), pw);
            QTest::keyClicks(pw, "Brellowinster");
            QTest::keyClick(pw, Qt::Key_Return);
            QCOMPARE(t.prompter.texts(), QStringList {"パスワードが間違えています。あと２回です。"});
            QCOMPARE(int(t.prompter.asked.last().kind), int(DialogKind::Error));
            QVERIFY(w.isVisible());
            QCOMPARE(QApplication::focusWidget(), pw);

            // A wrong password keeps the window; the focus returns to the box.
            id->setText("Administrator");
            pw->setText("wrong");
            QTest::keyClick(pw, Qt::Key_Return);
            QCOMPARE(t.prompter.texts().last(), QStringLiteral("パスワードが間違えています。あと１回です。"));
            QCOMPARE(int(t.prompter.asked.last().kind), int(DialogKind::Error));
            QVERIFY(w.isVisible());
            QCOMPARE(pw->text(), QStringLiteral("wrong")); // boxes are not cleared
            QCOMPARE(QApplication::focusWidget(), pw);
            // Nothing is remembered of a failed login.
            QVERIFY(!SettingsStore(t.settings->filePath()).contains("Display", "last_login_id"));

            pw->clear();
            QTest::keyClicks(pw, "Brellowinster");
            const auto asked = answerPasswordWindow(QString()); // changed another time
            QTest::keyClick(pw, Qt::Key_Return);
            QVERIFY(*asked);
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(t.ctx.currentAccount.staffName, QStringLiteral("管理者"));
            QCOMPARE(t.ctx.currentAccount.authority, Authority::Full);
        }
        // Kept in the terminal's own section, the ID alone.
        const QByteArray file = test::readBytes(t.settings->filePath());
        const qsizetype display = file.indexOf("[Display]");
        QVERIFY(display >= 0);
        const QByteArray section = file.mid(display, file.indexOf("\n[", display) - display);
        QVERIFY(section.contains("last_login_id=Administrator"));
        QVERIFY(!section.contains("Brellowinster"));
        QCOMPARE(section.count('='), 1);

        // The next start on this terminal offers that ID, the focus in the
        // password box.
        t.ctx.loginAttempts = 0;
        LoginDialog next(t.ctx, table);
        next.show();
        QVERIFY(QTest::qWaitForWindowActive(&next));
        QCOMPARE(next.findChild<QLineEdit *>("txtLoginID")->text(), QStringLiteral("Administrator"));
        QCOMPARE(next.findChild<QLineEdit *>("txtPassword")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), next.findChild<QLineEdit *>("txtPassword"));
    }

    // Everyone who read the README knows the built-in account's password:
    // logging in with it asks for a new one at once; once changed, the old
    // one no longer logs in and the new one asks nothing. Cancelled, it is
    // asked again at the next login.
    void builtInPasswordIsChangedAtOnce()
    {
        test::TestContext t;
        QVERIFY(prepareDataFolders(t.ctx));
        const auto logIn = [&](const QString &password, const QString &answer) {
            AccountTable table;
            loadAccounts(t.ctx, table);
            t.ctx.loginAttempts = 0;
            t.prompter.clear();
            LoginDialog w(t.ctx, table);
            w.show();
            w.findChild<QLineEdit *>("txtLoginID")->setText("Administrator");
            w.findChild<QLineEdit *>("txtPassword")->setText(password);
            const auto asked = answerPasswordWindow(answer);
            w.findChild<QPushButton *>("Command1")->click();
            QApplication::processEvents();
            return std::make_pair(w.result() == QDialog::Accepted, *asked);
        };
        const QStringList told {QStringLiteral("初期パスワードのままです。\rパスワードを変更してください。")};
        QCOMPARE(logIn("Brellowinster", QString()), std::make_pair(true, true));
        QCOMPARE(t.prompter.texts(), told);
        QCOMPARE(int(t.prompter.asked.last().kind), int(DialogKind::Warn));

        QCOMPARE(logIn("Brellowinster", "Sakura22"), std::make_pair(true, true));
        QCOMPARE(t.prompter.texts(), told);
        // The board's wall is left with the password now stored.
        QVERIFY(passwordMatches(t.ctx, t.ctx.currentAccount.password, "Sakura22"));

        QCOMPARE(logIn("Brellowinster", QString()), std::make_pair(false, false));
        QCOMPARE(logIn("Sakura22", QString()), std::make_pair(true, false));
        QCOMPARE(t.prompter.texts(), QStringList());
    }

    void dialogsHaveTheirTitlesAndDefaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("defaultButton");
        QTest::newRow("error") << int(DialogKind::Error) << "エラーメッセージ" << int(QMessageBox::Critical)
                               << int(QMessageBox::Ok);
        QTest::newRow("warn yes/no") << int(DialogKind::WarnYesNo) << "警告メッセージ" << int(QMessageBox::Warning)
                                     << int(QMessageBox::Yes);
        QTest::newRow("warn yes/no def no")
            << int(DialogKind::WarnYesNoDefNo) << "警告メッセージ" << int(QMessageBox::Warning) << int(QMessageBox::No);
        QTest::newRow("warn") << int(DialogKind::Warn) << "警告メッセージ" << int(QMessageBox::Warning)
                              << int(QMessageBox::Ok);
        QTest::newRow("confirm") << int(DialogKind::ConfirmYesNo) << "確認メッセージ" << int(QMessageBox::Question)
                                 << int(QMessageBox::Yes);
        QTest::newRow("info") << int(DialogKind::Info) << "情報メッセージ" << int(QMessageBox::Information)
                              << int(QMessageBox::Ok);
    }
    void dialogsHaveTheirTitlesAndDefaults()
    {
        QFETCH(int, kind);
        QFETCH(int, defaultButton);
        std::unique_ptr<QMessageBox> box(MessageBoxPrompter::build(DialogKind(kind), "一行目\r二行目"));
        QTEST(box->windowTitle(), "title");
        QTEST(int(box->icon()), "icon");
        QCOMPARE(box->text(), QStringLiteral("一行目\n二行目"));
        QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
        const bool yesNo = defaultButton != QMessageBox::Ok;
        QCOMPARE(box->buttons().size(), yesNo ? 2 : 1);
        if (yesNo) {
            // Escape and the close box do not answer a question.
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            QTest::keyClick(box.get(), Qt::Key_Escape);
            QVERIFY(box->isVisible());
            box->close();
            QVERIFY(box->isVisible());
            // Enter gives the default answer.
            QTest::keyClick(box.get(), Qt::Key_Return);
            QCOMPARE(int(box->standardButton(box->clickedButton())), defaultButton);
        }
    }

    void secondInstanceEndsAlone()
    {
        test::TestContext t;
        const QString lockPath = t.dir.filePath("velto.lock");
        platform::InstanceLock running(lockPath);
        QVERIFY(running.acquire());
        FolderStore store(t.ctx.appDir, lockPath);
        t.ctx.store = &store;
        AppFlow flow(t.ctx, {});
        QCOMPARE(flow.run(), 1);
        // It says which computer and account hold the ward.
        QCOMPARE(t.prompter.texts(),
                 QStringList {startuptext::alreadyRunning(QSysInfo::machineHostName(), platform::loginName())});
        // Nothing is created or written by the second start.
        QVERIFY(!QFileInfo::exists(t.path("DB")));
        QVERIFY(!QFileInfo::exists(t.settings->filePath()));
    }

    void choiceAfterLogin_data()
    {
        QTest::addColumn<int>("midashi");
        QTest::addColumn<bool>("facilityFile");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("title, first start") << 0 << false << QStringList {"frmSplash", "facility(locked)", "board"};
        QTest::newRow("title, later start") << 0 << true << QStringList {"frmSplash", "board"};
        QTest::newRow("no title, first start") << 1 << false << QStringList {"facility(locked)", "board"};
        QTest::newRow("no title, later start") << 1 << true << QStringList {"board"};
    }
    void choiceAfterLogin()
    {
        QFETCH(int, midashi);
        QFETCH(bool, facilityFile);
        test::TestContext t;
        t.makeFolders();
        if (facilityFile) {
            QFile f(t.path("DB/HOSPITAL_INFO.WBD"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        t.ctx.optionValues.skipSplash = midashi;
        QStringList order;
        ShowWatcher watcher(&order);
        qApp->installEventFilter(&watcher);
        AppHooks hooks;
        hooks.facilityForm = [&](AppContext &, bool locked) {
            order << (locked ? "facility(locked)" : "facility");
            return true;
        };
        hooks.board = [&](AppContext &, const std::function<bool()> &) { order << "board"; };
        AppFlow flow(t.ctx, hooks, 50);
        flow.afterLogin();
        qApp->removeEventFilter(&watcher);
        QTEST(order, "order");
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
