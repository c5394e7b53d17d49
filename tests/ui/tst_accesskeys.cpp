// Every window of the program, built offscreen: no access key (the "&X" of
// a caption) may stand twice where one Alt press reaches both. A window's
// buttons, buddied labels, boxes, tabs and menu bar titles share one set; the
// items of each menu are a set of their own.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "board/boardmodel.h"
#include "core/startup.h"
#include "staff/staffadmin.h"
#include "support/testcontext.h"
#include "ui/aboutdialog.h"
#include "ui/backupwindow.h"
#include "ui/facilitydialog.h"
#include "ui/helpviewer.h"
#include "ui/historywindow.h"
#include "ui/logindialog.h"
#include "ui/messageboxprompter.h"
#include "ui/optionsdialog.h"
#include "ui/passworddialog.h"
#include "ui/patientrecorddialog.h"
#include "ui/popupmenu.h"
#include "ui/printdialog.h"
#include "ui/readmissiondialog.h"
#include "ui/snapshotdeletedialog.h"
#include "ui/splashscreen.h"
#include "ui/staffdialog.h"
#include "ui/stafflistdialog.h"
#include "ui/statisticswindow.h"
#include "ui/wardboardwindow.h"

using namespace velto;

namespace {

using Keys = QMap<QString, QStringList>; // the key, the captions holding it

// QKeySequence::mnemonic yields the Alt key of the "&X" in caption, or an empty sequence when
// there is none; only captions with a key are recorded, under its text form such as "Alt+O".
void note(Keys &keys, const QString &caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty())
        keys[key.toString()] << caption;
}

// Each key held by more than one caption becomes one line, e.g. "login: Alt+O in OK(&O) /
// Options(&O)"; a key held once adds nothing.
QStringList twice(const Keys &keys, const QString &where)
{
    QStringList found;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.value().size() > 1)
            found << where + QStringLiteral(": ") + it.key() + QStringLiteral(" in ") + it.value().join(" / ");
    return found;
}

// The keys one Alt press reaches in the window as it stands now.
Keys keysShown(QWidget *window)
{
    Keys keys;
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Widgets of another top-level window, such as a child dialog or a menu's own popup, and
        // widgets hidden relative to this window are skipped. isVisibleTo holds even while the
        // window itself has never been shown.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        // A label counts only with a buddy, because only then does its key move the focus; menu
        // items are left to duplicateKeys, as each menu is a set of its own.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            note(keys, b->text());
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            note(keys, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            note(keys, g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                note(keys, t->tabText(i));
        else if (auto *m = qobject_cast<QMenuBar *>(w))
            for (QAction *a : m->actions())
                note(keys, a->text());
    }
    return keys;
}

// Each page of each tabbed part in turn; then every menu of the menu bar.
QStringList duplicateKeys(QWidget *window, const QString &name)
{
    // Pages other than the current one are hidden relative to the window, so each page is made
    // current and the whole window is scanned again. The old index is put back afterwards.
    QStringList found = twice(keysShown(window), name);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            found << twice(keysShown(window), name + QStringLiteral(", ") + tabs->tabText(i));
        }
        tabs->setCurrentIndex(was);
    }
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *title : bar->actions())
            if (QMenu *menu = title->menu()) {
                Keys items;
                for (QAction *a : menu->actions())
                    note(items, a->text());
                found << twice(items, name + QStringLiteral(", ") + title->text());
            }
    // Only identical lines go; a clash outside any tab page still shows once per page, each with
    // its page named.
    found.removeDuplicates();
    return found;
}

// A failed commit is recorded as a failure and returns from this helper only, so init goes on. The
// current account is read from the first account line.
void seedStaff(test::TestContext &t)
{
    t.settings->setValue("Pass", "cnt", "2");
    t.settings->setValue("Pass", "user1", "Administrator,2,管理者,Brellowinster");
    t.settings->setValue("Pass", "user2", "sato,1,佐藤,s");
    QVERIFY(t.settings->commit());
    splitAccountLine("Administrator,2,管理者,Brellowinster", &t.ctx.currentAccount);
}

} // namespace

class TestAccessKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestContext> tc;

private slots:
    // init runs before every test function and every data row, so each window gets a fresh
    // temporary folder, settings and account.
    void init()
    {
        tc = std::make_unique<test::TestContext>();
        tc->makeFolders();
        seedStaff(*tc);
        tc->ctx.todayEraDate = QStringLiteral("令和08年12月10日");
    }

    // The row name is also what picks the branch in keysAreUniqueInEveryWindow; a window needs
    // both a row here and a branch there, or QVERIFY(w) fails.
    void keysAreUniqueInEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"login", "board", "room number", "record", "print", "facility", "options", "staff list",
                              "staff", "password", "readmission", "snapshot deletion", "history", "statistics", "help",
                              "about", "backup", "title screen", "question"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void keysAreUniqueInEveryWindow()
    {
        QFETCH(QString, window);
        AppContext &ctx = tc->ctx;
        AccountTable table;
        StaffAdmin admin(ctx);
        admin.load();
        BoardModel model;
        // The window is owned here and destroyed at the end of each row; none is shown, and
        // keysShown relies on isVisibleTo for that.
        std::unique_ptr<QWidget> w;
        if (window == "login")
            w = std::make_unique<LoginDialog>(ctx, table);
        else if (window == "board")
            w = std::make_unique<WardBoardWindow>(ctx);
        else if (window == "room number")
            w = std::make_unique<RoomNumberEditDialog>(QStringLiteral("101"), tc->prompter);
        else if (window == "record")
            w = std::make_unique<PatientRecordDialog>(ctx, RecordHost {});
        else if (window == "print")
            w = std::make_unique<PrintDialog>(ctx, PatientRecord());
        else if (window == "facility")
            w = std::make_unique<FacilityDialog>(ctx, false);
        else if (window == "options")
            w = std::make_unique<OptionsDialog>(ctx);
        else if (window == "staff list")
            w = std::make_unique<StaffListDialog>(ctx);
        else if (window == "staff")
            w = std::make_unique<StaffDialog>(admin);
        else if (window == "password")
            w = std::make_unique<PasswordDialog>(admin);
        else if (window == "readmission")
            w = std::make_unique<ReadmissionDialog>(ctx, model, 3);
        else if (window == "snapshot deletion")
            w = std::make_unique<SnapshotDeleteDialog>(ctx);
        else if (window == "history")
            w = std::make_unique<HistoryWindow>(ctx);
        else if (window == "statistics")
            w = std::make_unique<StatisticsWindow>(ctx);
        else if (window == "help")
            w = std::make_unique<HelpViewer>(ctx.path(QStringLiteral("help")));
        else if (window == "about")
            w = std::make_unique<AboutDialog>();
        else if (window == "backup")
            w = std::make_unique<BackupWindow>(ctx, QStringLiteral("バックアップ中・・・"), nullptr, 0);
        else if (window == "title screen")
            w = std::make_unique<SplashScreen>(ctx, 0);
        else if (window == "question")
            w.reset(MessageBoxPrompter::build(DialogKind::WarnYesNo, QStringLiteral("?"), nullptr));
        QVERIFY(w);
        // On failure, every clash is printed, one per line.
        const QStringList twice = duplicateKeys(w.get(), window);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join('\n')));
    }

    // The bed menu is a menu of its own; the wall's password window opens
    // only from the wall.
    void keysAreUniqueInTheBoardsOwnWindows()
    {
        // The bed menu's items are gathered without opening it, as one set of their own.
        WardBoardWindow board(tc->ctx);
        Keys items;
        for (QAction *a : board.popupMenu()->actions())
            note(items, a->text());
        QStringList found = twice(items, QStringLiteral("bed menu"));

        board.show();
        // The window must be exposed before the key presses reach it; the first F11 turns wall
        // mode on.
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QTest::keyClick(&board, Qt::Key_F11);
        QVERIFY(board.wallMode());
        bool seen = false;
        // The timer fires inside the modal loop opened by the second F11. It scans the leave
        // dialog and rejects it, so keyClick returns with the board still on the wall. With no
        // modal window open it does nothing, and seen stays false.
        QTimer::singleShot(0, [&] {
            QWidget *leave = QApplication::activeModalWidget();
            if (!leave)
                return;
            seen = true;
            found << duplicateKeys(leave, QStringLiteral("leaving the wall"));
            static_cast<QDialog *>(leave)->reject();
        });
        QTest::keyClick(&board, Qt::Key_F11);
        QVERIFY(seen);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestAccessKeys)
#include "tst_accesskeys.moc"
