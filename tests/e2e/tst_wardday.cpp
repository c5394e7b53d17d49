// A ward's day through the real windows: first start, admissions, moves,
// discharges, readmission, erasure, room settings, backup, a restart on the
// next day, the snapshot day, printing and a restricted account. The test
// functions run in order on one data folder and one settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "board/boardmodel.h"
#include "board/wardlayout.h"
#include "core/textfile.h"
#include "facility/facilityinfo.h"
#include "record/recordfile.h"
#include "staff/accounts.h"
#include "store/folder/folderstore.h"
#include "support/files.h"
#include "support/patients.h"
#include "support/scriptedprompter.h"
#include "support/widgets.h"
#include "ui/appflow.h"
#include "ui/facilitydialog.h"
#include "ui/logindialog.h"
#include "ui/patientrecorddialog.h"
#include "ui/popupmenu.h"
#include "ui/printdialog.h"
#include "ui/readmissiondialog.h"
#include "ui/splashscreen.h"
#include "ui/stafflistdialog.h"
#include "ui/wardboardwindow.h"

using namespace velto;

namespace {

// The era-formatted text of the two days the clocks are set to. It names the BackUp snapshot
// folders and the entries of the board's date list.
const QString Day1 = QStringLiteral("令和08年12月10日");
const QString Day2 = QStringLiteral("令和08年12月11日");
using test::Sato;
using test::Suzuki;
using test::Tanaka;
// The stored form of the colour (255, 200, 200). restart checks that the board shows it back as
// that QColor.
const int Pink = BoardModel::storedColour(255, 200, 200);

// Windows that did not come when expected; a hang would hide them.
// Controls child() missed land here too.
QStringList &g_missed = test::missingControls();

// One start of the program: its own clock, dialogs, settings and context on
// the shared folders.
struct Program {
    // The clock is fixed at 09:30 on the given day, which keeps the record windows' update times
    // predictable.
    FixedClock clock;
    // The prompter answers messages from its answers list and records each text and kind it was
    // asked.
    test::ScriptedPrompter prompter;
    SettingsStore settings;
    BusyPointer busy;
    FolderStore store;
    AppContext ctx;

    // ctx keeps pointers into this same object, so a Program must not be copied or moved. Holding
    // it in a unique_ptr keeps each start's members in place.
    Program(const QString &appDir, const QString &ini, const QDate &day, const QString &lockPath = QString())
        : clock(QDateTime(day, QTime(9, 30)))
        , settings(ini)
        , store(appDir, lockPath)
    {
        // These context fields must be set before AppFlow or any loader reads ctx.
        ctx.appDir = appDir;
        ctx.clock = &clock;
        ctx.prompter = &prompter;
        ctx.settings = &settings;
        ctx.busy = &busy;
        ctx.store = &store;
    }
};

using test::child;
using test::rowIndex;
using test::rowsOf;

// Runs act on the modal window of type T that the next step opens (after
// the bed menu, which comes first, has closed).
template <class T> void onNextModal(std::function<void(T *)> act)
{
    // The timers are created on the heap because they must outlive this function. The timeout
    // lambda frees both once it acts or gives up.
    auto *poll = new QTimer;
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act] {
        QWidget *w = QApplication::activeModalWidget();
        auto *t = qobject_cast<T *>(w);
        // The check keeps polling while another modal, such as the bed menu, is on top. It gives
        // up after 5000 ms.
        if (!t && waited->elapsed() < 5000)
            return;
        poll->stop();
        // deleteLater is used because this runs inside poll's own timeout.
        poll->deleteLater();
        delete waited;
        if (t)
            act(t);
        else
            g_missed << QStringLiteral("%1 instead of %2")
                            .arg(w ? w->metaObject()->className() : "nothing", T::staticMetaObject.className());
    });
    poll->start(10);
}

// A bed picked up and dropped as the drag does it.
void drop(WardBoardWindow &board, int source, int target)
{
    // Focusing the source first matches a real drag, where the bed under the press is already
    // focused.
    board.bedFocused(source);
    QWidget *to = board.bedButton(target);
    QMimeData mime;
    // The MIME payload is the source bed index as decimal text. For example, bed 9 is sent as "9".
    mime.setData(WardBoardWindow::BedMimeType, QByteArray::number(source));
    const QPointF at(to->width() / 2, to->height() / 2);
    // The enter event is sent before the drop so the target can accept the drag, as a real drag
    // does. Both events are sent synchronously to the target's centre.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &enter);
    QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(to, &dropped);
}

// The item the next bed menu is to be answered with.
QString g_menuItem;

// Shows the real bed menu and clicks the wanted item in it, as a nurse does.
void runBedMenu(QMenu &menu, const QPoint &pos)
{
    // The item is copied and the global is cleared at once. popup reads the now-empty global as
    // proof that the menu ran.
    const QString item = g_menuItem;
    g_menuItem.clear();
    // The zero-delay shot fires once exec below has started the menu's own event loop. Using menu
    // as the context drops the shot if the menu is gone.
    QTimer::singleShot(0, &menu, [&menu, item] {
        QAction *a = static_cast<BedPopupMenu &>(menu).item(item);
        // A missing, disabled or hidden item is recorded, and the menu is closed so exec returns
        // and the test goes on.
        if (!a || !a->isEnabled() || !menu.isVisible()) {
            g_missed << QStringLiteral("bed menu item %1").arg(item);
            menu.close();
            return;
        }
        // The click lands at the centre of the action's own rectangle, as a nurse would click it.
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(a).center());
    });
    menu.exec(pos);
}

// A bed's menu item, chosen as the user does (click on the bed, then the item).
void popup(WardBoardWindow &board, int bed, const QString &item)
{
    // bedClicked blocks inside the menu's exec while runBedMenu answers it. Only if no menu came
    // does g_menuItem still hold the item afterwards.
    g_menuItem = item;
    board.bedClicked(bed);
    if (!g_menuItem.isEmpty()) {
        g_missed << QStringLiteral("no bed menu on bed %1").arg(bed);
        g_menuItem.clear();
    }
}

// A null combo returns silently, because child has already recorded it as missing.
void choose(QComboBox *c, const QString &text)
{
    if (!c)
        return;
    // The text is matched exactly. An editable combo takes unknown text as typed, while a fixed
    // one records the miss.
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else
        g_missed << QStringLiteral("item %1 in %2").arg(text, c->objectName());
}

// Fields hold the combo texts as shown, with their suffixes, for example the year "10年".
struct Patient {
    QString family, given, era, year, month, day, sex;
};

// The record window on a free bed: names, birth date, sex, Save, then OK.
void fillAndSave(PatientRecordDialog *w, const Patient &p, QStringList *statusAfterSave)
{
    // The fields are filled, then Save is pressed. The status line is read after saving and before
    // OK closes the window.
    child<QLineEdit>(w, "txtNameKanji")->setText(p.family);
    child<QLineEdit>(w, "txtNameKanji2")->setText(p.given);
    choose(child<QComboBox>(w, "cmbYmd1"), p.era);
    choose(child<QComboBox>(w, "cmbYmd2"), p.year);
    choose(child<QComboBox>(w, "cmbYmd3"), p.month);
    choose(child<QComboBox>(w, "cmbYmd4"), p.day);
    choose(child<QComboBox>(w, "cmbSeibetu"), p.sex);
    child<QPushButton>(w, "Command3")->click();
    *statusAfterSave << w->statusText();
    child<QPushButton>(w, "Command1")->click();
    // A window still open after OK is recorded and rejected so the test does not hang.
    if (w->isVisible()) {
        g_missed << QStringLiteral("record window still open after OK");
        w->reject();
    }
}

// A read failure becomes a single marker line, so any comparison built on it fails and shows the
// error.
QStringList lines(const QString &path)
{
    QStringList l;
    QString error;
    if (!textfile::readLines(path, &l, &error))
        l << QStringLiteral("<unreadable: %1>").arg(error);
    return l;
}

// The occupied beds of today's layout or a snapshot's as the program reads it.
QMap<int, QString> occupied(AppContext &ctx, const QString &snapshot, BoardModel *model = nullptr)
{
    // The layout is read back from disk through the program's own loader, not from any board on
    // screen. An empty snapshot name means today's layout.
    BoardModel local;
    BoardModel &m = model ? *model : local;
    loadWardLayout(ctx, m, snapshot);
    QMap<int, QString> beds;
    // Only beds with a non-empty entry are kept, so an empty board gives an empty map.
    for (int i = 0; i < BoardModel::BedCount; ++i)
        if (!m.bedEntry(i).isEmpty())
            beds.insert(i, m.bedEntry(i));
    return beds;
}

QStringList files(const QString &folder)
{
    // Only files are listed, sorted by name, so DB/Out and other folders never appear.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QList<int> jobIds(const QString &queue)
{
    // lpstat lists the queue's jobs, both pending and completed, within a 30 s limit.
    QProcess p;
    p.start("lpstat", {"-W", "all", "-o", queue});
    p.waitForFinished(30000);
    QList<int> ids;
    // The match takes lines of the form "<queue>-<number> " and keeps the number. For example,
    // "lab-12 ..." on queue lab gives 12.
    const QRegularExpression re(QStringLiteral("^%1-(\\d+)\\s").arg(QRegularExpression::escape(queue)),
                                QRegularExpression::MultilineOption);
    auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext())
        ids << it.next().captured(1).toInt();
    return ids;
}

} // namespace

// The slots run in declaration order on one temporary folder. Each one relies on the beds, records
// and settings the earlier ones left.
class TestWardDay : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    // Replaced by start for each simulated program start, which gives it a new clock, prompter and
    // store.
    std::unique_ptr<Program> prog;
    // Consecutive repeats are collapsed, so one window polled many times appears once.
    QStringList seenWindows; // class names of the modal windows of the last run
    // The built-in account's password: the documented one until the first
    // login changes it, as it asks.
    QString adminPassword = QStringLiteral("Brellowinster");
    // Typed into the password dialog at the first login, after which adminPassword takes this
    // value.
    QString newAdminPassword = QStringLiteral("Sakura22");

    QString appDir() const { return root.filePath("app"); }
    QString ini() const { return root.filePath("settings/velto.ini"); }
    QString at(const QString &rel) const { return QDir(appDir()).filePath(rel); }

    // The built-in account's line as stored, with the password it now has.
    bool adminStored(const QString &line) const
    {
        // The line must parse, name the built-in account with full authority and staff name, and
        // match the current password through passwordMatches.
        StaffAccount a;
        return splitAccountLine(line, &a) && a.loginId == "Administrator" && a.authority == Authority::Full
               && a.staffName == QStringLiteral("管理者") && passwordMatches(prog->ctx, a.password, adminPassword);
    }

    void start(const QDate &day)
    {
        // The lock file sits in root, beside app.
        prog = std::make_unique<Program>(appDir(), ini(), day, root.filePath("velto.lock"));
    }

    // One run of the program through AppFlow and the real wiring: logs in,
    // lets the title screen pass, fills the facility form when asked, works
    // on the board, then closes it. Returns the exit code.
    int runProgram(const QString &loginId, const QString &password, std::function<void(WardBoardWindow &)> onBoard,
                   std::function<void(FacilityDialog &)> onFacility = {})
    {
        // One 5 ms poll answers every modal window of the run. loggedInto, facilityDone and
        // boardDone stop a window from being handled twice.
        g_missed.clear();
        seenWindows.clear();
        QWidget *loggedInto = nullptr;
        QWidget *facilityDone = nullptr;
        bool boardDone = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            // Polls that fire while a window is still being shown are ignored.
            if (!w || !w->isVisible())
                return;
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            if (seenWindows.isEmpty() || seenWindows.last() != cls)
                seenWindows << cls;
            if (qobject_cast<LoginDialog *>(w) && loggedInto != w) {
                loggedInto = w;
                child<QLineEdit>(w, "txtLoginID")->setText(loginId);
                child<QLineEdit>(w, "txtPassword")->setText(password);
                // Outside this timer: a window the login opens is answered
                // by it, and a timer never runs again inside itself.
                QTimer::singleShot(0, child<QPushButton>(w, "Command1"), &QPushButton::click);
            } else if (w->objectName() == QLatin1String("frmPassword")) {
                child<QLineEdit>(w, "txtPassword")->setText(newAdminPassword);
                child<QLineEdit>(w, "txtPasswordRet")->setText(newAdminPassword);
                child<QPushButton>(w, "OKButton")->click();
            } else if (auto *f = qobject_cast<FacilityDialog *>(w); f && facilityDone != w) {
                facilityDone = w;
                if (onFacility)
                    onFacility(*f);
                // A facility form that is still visible after onFacility means OK was refused. The
                // prompter's texts are kept to show why.
                if (f->isVisible()) {
                    g_missed << QStringLiteral("facility form left open: ") + prog->prompter.texts().join('|');
                    f->done(QDialog::Rejected);
                }
            } else if (auto *b = qobject_cast<WardBoardWindow *>(w); b && !boardDone) {
                boardDone = true;
                // The runner is installed before onBoard, so every bed menu it opens is answered
                // by runBedMenu.
                b->setPopupRunner(runBedMenu);
                onBoard(*b);
                // Closing the board after onBoard returns is what ends the run and lets flow.run()
                // return.
                b->close();
            }
        });
        // Nothing may keep the run open for ever.
        QElapsedTimer clock;
        // A run still open after 15 s has its active dialog rejected every 200 ms until the run
        // ends.
        clock.start();
        QTimer guard;
        guard.setInterval(200);
        connect(&guard, &QTimer::timeout, this, [&] {
            if (clock.elapsed() < 15000)
                return;
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                g_missed << QStringLiteral("closed by force: %1").arg(d->metaObject()->className());
                d->done(QDialog::Rejected); // reject() may be locked
            }
        });
        poll.start();
        guard.start();
        AppFlow flow(prog->ctx, defaultHooks(), 150);
        // run() blocks, and both timers fire inside the event loops of the windows it opens.
        const int rc = flow.run();
        poll.stop();
        guard.stop();
        return rc;
    }

    // Runs as the administrator; the run's dialogs, the missed windows and
    // the order of the main windows are checked.
    void adminRun(std::function<void(WardBoardWindow &)> onBoard, const QStringList &asked)
    {
        // The prompter is cleared so the texts compared below come from this run only.
        prog->prompter.clear();
        QCOMPARE(runProgram("Administrator", adminPassword, std::move(onBoard)), 0);
        QVERIFY2(g_missed.isEmpty(), qPrintable(g_missed.join('\n')));
        QCOMPARE(prog->prompter.texts(), asked);
        // The title screen must show on every run.
        QVERIFY(seenWindows.contains("velto::SplashScreen"));
        QVERIFY(!seenWindows.contains("velto::FacilityDialog")); // only the first start asks
    }

    void checkRecord(const RecordRef &ref, const QString &family, const QString &sex)
    {
        // The record must read back through the program's reader, with the family name, sex and
        // the administrator's staff name in the checked fields.
        PatientRecord r;
        QCOMPARE(readPatientRecord(prog->ctx, ref, &r), RecordReadResult::Read);
        QCOMPARE(r.value("003"), family);
        QCOMPARE(r.value("005"), sex);
        QCOMPARE(r.value("301"), QStringLiteral("管理者"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // The data folder is app under the temporary root. The settings go to a separate settings
        // folder.
        QDir(root.path()).mkpath("app");
    }

    void firstStart()
    {
        start(QDate(2026, 12, 10));
        // No settings file may exist yet, or this would not be a first start.
        QVERIFY(!QFile::exists(ini()));
        // The flag starts true so the check after the run proves the Cancel button was disabled.
        bool cancelEnabled = true;
        QStringList boardBeds;
        const int rc = runProgram(
            "Administrator", "Brellowinster",
            [&](WardBoardWindow &b) {
                // Tooltips are collected for occupied beds only. The first date item is collected
                // too, so an empty board gives just today's date.
                for (int i = 0; i < BoardModel::BedCount; ++i)
                    if (!b.bedButton(i)->toolTip().isEmpty())
                        boardBeds << b.bedButton(i)->toolTip();
                boardBeds << b.findChild<QComboBox *>("cmbDate")->itemText(0);
            },
            [&](FacilityDialog &f) {
                cancelEnabled = child<QPushButton>(&f, "cmdCancel")->isEnabled();
                QTest::keyClick(&f, Qt::Key_Escape); // the locked form stays
                if (!f.isVisible())
                    g_missed << QStringLiteral("facility form left by Escape");
                child<QLineEdit>(&f, "txtShisetu")->setText(QStringLiteral("中央病院"));
                child<QLineEdit>(&f, "txtKaName")->setText(QStringLiteral("内科"));
                child<QLineEdit>(&f, "txtZip1")->setText("123");
                child<QLineEdit>(&f, "txtZip2")->setText("4567");
                child<QLineEdit>(&f, "txtZip3")->setText(QStringLiteral("東京都千代田区"));
                child<QLineEdit>(&f, "txtTel")->setText("03-1234-5678");
                child<QPushButton>(&f, "cmdOK")->click();
            });
        QCOMPARE(rc, 0);
        QVERIFY2(g_missed.isEmpty(), qPrintable(g_missed.join('\n')));
        // The documented password is changed at once.
        QCOMPARE(seenWindows, (QStringList {"velto::LoginDialog", "velto::PasswordDialog", "velto::SplashScreen",
                                            "velto::FacilityDialog", "velto::WardBoardWindow"}));
        // Every later login uses the new password.
        adminPassword = newAdminPassword;
        QVERIFY(!cancelEnabled);
        QCOMPARE(boardBeds, QStringList {Day1 + QStringLiteral("（木）")}); // an empty board on today
        QCOMPARE(prog->prompter.texts(),
                 QStringList {QStringLiteral("初期パスワードのままです。\rパスワードを変更してください。")});

        // These folders must exist after the first start.
        for (const char *f : {"DB", "DB/Out", "BackUp", "log"})
            QVERIFY2(QFileInfo(at(f)).isDir(), f);
        SettingsStore stored(ini());
        // Only the built-in account is stored.
        QCOMPARE(stored.value("Pass", "cnt"), QStringLiteral("1"));
        QVERIFY(adminStored(stored.value("Pass", "user1")));
        QCOMPARE(stored.value("Option", "backup_on_off"), QStringLiteral("1"));
        QCOMPARE(stored.value("Option", "midashi_on_off"), QStringLiteral("0"));
        const QStringList facility = lines(test::facilityFile(prog->ctx.appDir));
        QVERIFY2(facility.contains(QStringLiteral("001:中央病院")), qPrintable(facility.join('|')));
        QVERIFY(facility.contains(QStringLiteral("002:内科")));
        // Closing wrote the empty layout and the day's automatic snapshot.
        QCOMPARE(lines(at("DB/ROOM.WBD")).size(), BoardModel::BedCount);
        QCOMPARE(lines(at("DB/ROOM_NO.WBD")).size(), BoardModel::RoomCount);
        // Each room starts with the initial colour, one line per room.
        QCOMPARE(lines(at("DB/ROOM_COL.WBD")),
                 QStringList(BoardModel::RoomCount, QString::number(BoardModel::InitialRoomColour)));
        QVERIFY(occupied(prog->ctx, QString()).isEmpty());
        QVERIFY(QFile::exists(at("BackUp/" + Day1 + "/ROOM.WBD")));
    }

    void admitThree()
    {
        // The three patients go to beds 0, 1 and 9. Later slots refer to them by these positions.
        const QList<QPair<int, Patient>> admissions {
            {0,
             {QStringLiteral("佐藤"), QStringLiteral("一郎"), QStringLiteral("昭和"), QStringLiteral("10年"),
              QStringLiteral("5月"), QStringLiteral("3日"), QStringLiteral("男")}},
            {1,
             {QStringLiteral("鈴木"), QStringLiteral("花子"), QStringLiteral("平成"), QStringLiteral("1年"),
              QStringLiteral("2月"), QStringLiteral("3日"), QStringLiteral("女")}},
            {9,
             {QStringLiteral("田中"), QStringLiteral("次郎"), QStringLiteral("昭和"), QStringLiteral("20年"),
              QStringLiteral("1月"), QStringLiteral("1日"), QStringLiteral("男")}},
        };
        QStringList statuses, captions, onDisk;
        adminRun(
            [&](WardBoardWindow &b) {
                for (const auto &a : admissions) {
                    // The handler is registered before popup, which blocks in the menu while the
                    // record window opens from the clicked item.
                    onNextModal<PatientRecordDialog>([&](PatientRecordDialog *w) {
                        if (w->readOnlyMode() || !w->oldKey().isEmpty())
                            g_missed << QStringLiteral("free bed record window not empty and writable");
                        fillAndSave(w, a.second, &statuses);
                    });
                    popup(b, a.first, "edit");
                    // A bed's caption shows the family name only.
                    captions << b.bedButton(a.first)->text();
                    // On disk at once, before the board closes.
                    onDisk << occupied(prog->ctx, QString()).value(a.first);
                }
            },
            {});
        QCOMPARE(onDisk, (QStringList {Sato, Suzuki, Tanaka}));
        QCOMPARE(captions, (QStringList {QStringLiteral("佐藤"), QStringLiteral("鈴木"), QStringLiteral("田中")}));
        QCOMPARE(statuses, QStringList(3, QStringLiteral("最終更新者 : Administrator(管理者)   "
                                                         "最終更新時間 : 2026/12/10 09:30:00")));
        // The names are sorted as text, so the order of the three record names need not follow the
        // beds.
        QCOMPARE(files(at("DB")),
                 (QStringList {"HOSPITAL_INFO.WBD", "ROOM.WBD", "ROOM_COL.WBD", "ROOM_NO.WBD", Sato, Tanaka, Suzuki}));
        checkRecord(RecordRef::today(Sato), QStringLiteral("佐藤"), QStringLiteral("男"));
        checkRecord(RecordRef::today(Suzuki), QStringLiteral("鈴木"), QStringLiteral("女"));
        checkRecord(RecordRef::today(Tanaka), QStringLiteral("田中"), QStringLiteral("男"));
        // The final layout on disk after the board has closed.
        QCOMPARE(occupied(prog->ctx, QString()), (QMap<int, QString> {{0, Sato}, {1, Suzuki}, {9, Tanaka}}));
    }

    void moveAndExchange()
    {
        QStringList captions;
        QList<QMap<int, QString>> onDisk;
        adminRun(
            [&](WardBoardWindow &b) {
                // Bed 0 is empty after this, and Sato is at bed 2.
                drop(b, 0, 2); // onto a free bed
                onDisk << occupied(prog->ctx, QString());
                // Suzuki at bed 1 and Tanaka at bed 9 swap, giving Tanaka at 1 and Suzuki at 9.
                drop(b, 1, 9); // onto an occupied bed: the two change places
                onDisk << occupied(prog->ctx, QString());
                for (int bed : {0, 1, 2, 9})
                    captions << b.bedButton(bed)->text();
            },
            {});
        // Each drop is already on disk before the next one.
        QCOMPARE(onDisk, (QList<QMap<int, QString>> {{{1, Suzuki}, {2, Sato}, {9, Tanaka}},
                                                     {{1, Tanaka}, {2, Sato}, {9, Suzuki}}}));
        QCOMPARE(captions, (QStringList {"", QStringLiteral("田中"), QStringLiteral("佐藤"), QStringLiteral("鈴木")}));
        QCOMPARE(occupied(prog->ctx, QString()), (QMap<int, QString> {{1, Tanaka}, {2, Sato}, {9, Suzuki}}));
        QCOMPARE(files(at("DB")).size(), 7); // moves never touch a record
    }

    void dischargeKeepingAndErasing()
    {
        QList<QMap<int, QString>> onDisk;
        QList<QStringList> dbFiles;
        adminRun(
            [&](WardBoardWindow &b) {
                // The answers are used in order. Sato gets yes to discharge and no to erase, which
                // keeps the record. Tanaka gets yes to both, which erases it.
                prog->prompter.answers = {true, false, true, true};
                popup(b, 2, "Taiin"); // Sato, keeping the record
                onDisk << occupied(prog->ctx, QString());
                dbFiles << files(at("DB/Out"));
                popup(b, 1, "Taiin"); // Tanaka, erased
                onDisk << occupied(prog->ctx, QString());
                dbFiles << files(at("DB/Out"));
            },
            {QStringLiteral("佐藤さんを退院させます。\rよろしいですか？"),
             QStringLiteral("データを完全に消去しますか？\rデータを残したい場合は、[いいえ]を押してください。"),
             QStringLiteral("田中さんを退院させます。\rよろしいですか？"),
             QStringLiteral("データを完全に消去しますか？\rデータを残したい場合は、[いいえ]を押してください。")});
        QCOMPARE(onDisk, (QList<QMap<int, QString>> {{{1, Tanaka}, {9, Suzuki}}, {{9, Suzuki}}}));
        // The kept record moves into DB/Out, and the erased one never reaches it.
        QCOMPARE(dbFiles, (QList<QStringList> {{Sato}, {Sato}}));
        QCOMPARE(prog->prompter.asked.at(0).kind, DialogKind::WarnYesNo);
        // The erase question defaults to No, unlike the discharge question.
        QCOMPARE(prog->prompter.asked.at(1).kind, DialogKind::WarnYesNoDefNo);
        QCOMPARE(files(at("DB/Out")), QStringList {Sato});
        checkRecord(RecordRef::kept(Sato), QStringLiteral("佐藤"), QStringLiteral("男"));
        QVERIFY(!QFile::exists(at("DB/" + Sato)));
        QVERIFY(!QFile::exists(at("DB/" + Tanaka)));
        QVERIFY(!QFile::exists(at("DB/Out/" + Tanaka)));
        QCOMPARE(occupied(prog->ctx, QString()), (QMap<int, QString> {{9, Suzuki}}));
    }

    void readmitKeptAndEraseOne()
    {
        QStringList chooser;
        QMap<int, QString> readmitted, erased;
        adminRun(
            [&](WardBoardWindow &b) {
                // The chooser's title and rows are read, then row 0 is taken, which is the only
                // kept record, Sato's.
                onNextModal<ReadmissionDialog>([&](ReadmissionDialog *w) {
                    auto *list = child<QListView>(w, "File1");
                    if (!list)
                        return;
                    chooser << w->windowTitle() << rowsOf(list);
                    list->setCurrentIndex(rowIndex(list, 0));
                    child<QPushButton>(w, "Command1")->click();
                    if (w->isVisible())
                        w->reject();
                });
                // Bed 20 is free, so the readmission lands there.
                popup(b, 20, "SaiNyuin");
                readmitted = occupied(prog->ctx, QString());
                // "Out" on Suzuki's bed erases the record after a single confirmation.
                popup(b, 9, "Out");
                erased = occupied(prog->ctx, QString());
                chooser << b.bedButton(20)->text() << b.bedButton(9)->text();
            },
            {QStringLiteral("佐藤さんを再入院させます。\rよろしいですか？"),
             QStringLiteral("鈴木さんのデータを完全に消去します。\rよろしいですか？")});
        // After readmission bed 20 shows Sato's family name, and bed 9 shows nothing once it is
        // erased.
        QCOMPARE(chooser, (QStringList {QStringLiteral("再入院選択"), Sato, QStringLiteral("佐藤"), ""}));
        QCOMPARE(readmitted, (QMap<int, QString> {{9, Suzuki}, {20, Sato}}));
        QCOMPARE(erased, (QMap<int, QString> {{20, Sato}}));
        // Readmission moves the kept record back out of DB/Out.
        QVERIFY(files(at("DB/Out")).isEmpty());
        checkRecord(RecordRef::today(Sato), QStringLiteral("佐藤"), QStringLiteral("男"));
        QVERIFY(!QFile::exists(at("DB/" + Suzuki)));
        QCOMPARE(files(at("DB")), (QStringList {"HOSPITAL_INFO.WBD", "ROOM.WBD", "ROOM_COL.WBD", "ROOM_NO.WBD", Sato}));
        QCOMPARE(occupied(prog->ctx, QString()), (QMap<int, QString> {{20, Sato}}));
    }

    void roomNumberAndColour()
    {
        QStringList initial;
        QString label, numberOnDisk, colourOnDisk;
        adminRun(
            [&](WardBoardWindow &b) {
                // Both room dialogs are replaced. Each one records the value it was opened with
                // and returns a fixed answer.
                b.setRoomDialogs(
                    [&](const QString &text) -> std::optional<QString> {
                        initial << text;
                        return QStringLiteral("203");
                    },
                    [&](int current) -> std::optional<int> {
                        initial << QString::number(current);
                        return Pink;
                    });
                popup(b, 20, "no");
                numberOnDisk = lines(at("DB/ROOM_NO.WBD")).value(2);
                popup(b, 21, "color"); // same room
                colourOnDisk = lines(at("DB/ROOM_COL.WBD")).value(2);
                label = b.findChild<QLabel *>("Label1_2")->text();
            },
            {});
        // The number starts empty, and the colour dialog opens with the initial colour.
        QCOMPARE(initial, (QStringList {"", QString::number(BoardModel::InitialRoomColour)}));
        QCOMPARE(label, QStringLiteral("203"));
        QCOMPARE(numberOnDisk, QStringLiteral("203"));
        QCOMPARE(colourOnDisk, QString::number(Pink));
        QCOMPARE(lines(at("DB/ROOM_NO.WBD")).value(2), QStringLiteral("203"));
        QCOMPARE(lines(at("DB/ROOM_COL.WBD")).value(2), QString::number(Pink));
        // The neighbouring room keeps its colour, so only the chosen room changed.
        QCOMPARE(lines(at("DB/ROOM_COL.WBD")).value(1), QString::number(BoardModel::InitialRoomColour));
    }

    void backup()
    {
        // The snapshot is the data as it stands: files rewritten, and the
        // records erased since the day's earlier snapshots gone from it.
        QStringList dates;
        adminRun(
            [&](WardBoardWindow &b) {
                // The file is removed from the morning snapshot to prove that the manual backup
                // writes it again.
                QFile::remove(at("BackUp/" + Day1 + "/ROOM_NO.WBD"));
                b.menuItem("Backup")->trigger();
                // Checked before the closing's automatic snapshot.
                if (!QFile::exists(at("BackUp/" + Day1 + "/ROOM_NO.WBD")))
                    g_missed << QStringLiteral("manual backup wrote no room numbers");
                if (!QFile::exists(at("BackUp/" + Day1 + "/" + Sato)))
                    g_missed << QStringLiteral("manual backup missed the record");
                dates = b.dateList();
            },
            {QStringLiteral("全てのデータをバックアップします\rよろしいですか？")});
        QCOMPARE(prog->prompter.asked.first().kind, DialogKind::ConfirmYesNo);
        QCOMPARE(dates, QStringList {Day1}); // today's own snapshot is not a display date
        const QString snap = at("BackUp/" + Day1);
        // Every file now in DB must match its copy in the snapshot byte for byte.
        for (const QString &f : files(at("DB"))) {
            QFile a(snap + "/" + f), b(at("DB/" + f));
            QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(f));
            QCOMPARE(a.readAll(), b.readAll());
        }
        // Copies of records that have left "DB" since the day's earlier
        // backups stay in the snapshot: a backup only adds and replaces.
        QStringList extra = files(snap);
        for (const QString &f : files(at("DB")))
            extra.removeOne(f);
        extra.sort();
        // Tanaka and Suzuki were erased after the earlier snapshots of the day, so their copies
        // stay.
        QStringList gone {Tanaka, Suzuki};
        gone.sort();
        QCOMPARE(extra, gone);
    }

    void restart()
    {
        // The next morning: a fresh run on the same folders and settings.
        start(QDate(2026, 12, 11));
        QMap<int, QString> beds;
        QStringList rooms, dates;
        QColor shownColour;
        adminRun(
            [&](WardBoardWindow &b) {
                for (int i = 0; i < BoardModel::BedCount; ++i)
                    if (!b.bedButton(i)->toolTip().isEmpty())
                        beds.insert(i, b.bedButton(i)->toolTip() + "|" + b.bedButton(i)->text());
                for (int r = 0; r < BoardModel::RoomCount; ++r)
                    rooms << b.findChild<QLabel *>(QStringLiteral("Label1_%1").arg(r))->text();
                // Room 2's colour as the board paints it, converted back from the stored value.
                shownColour = b.shownRoomColour(2);
                dates = b.dateList();
            },
            {});
        QCOMPARE(beds, (QMap<int, QString> {{20, Sato + QStringLiteral("|佐藤")}}));
        QStringList expectedRooms(BoardModel::RoomCount);
        expectedRooms[2] = QStringLiteral("203");
        QCOMPARE(rooms, expectedRooms);
        QCOMPARE(shownColour, QColor(255, 200, 200));
        // Newest first: today, then the previous day, whose snapshot now exists.
        QCOMPARE(dates, (QStringList {Day2, Day1}));

        BoardModel model;
        // Passing the model lets its room numbers and colours be checked after the loader has run.
        QCOMPARE(occupied(prog->ctx, QString(), &model), (QMap<int, QString> {{20, Sato}}));
        QCOMPARE(model.roomNumber(2), QStringLiteral("203"));
        QCOMPARE(model.roomColour(2), Pink);
        QCOMPARE(model.roomColour(3), BoardModel::InitialRoomColour);
        QCOMPARE(prog->ctx.todayEraDate, Day2);
    }

    void snapshotDayIsReadOnly()
    {
        QStringList seen;
        adminRun(
            [&](WardBoardWindow &b) {
                auto *cmb = b.findChild<QComboBox *>("cmbDate");
                // Index 1 is the previous day's snapshot.
                cmb->setCurrentIndex(1);
                seen << QString::number(b.controller().displayDateIndex()) << b.bedButton(20)->toolTip();
                b.bedFocused(20);
                // On a snapshot day, every change item is disabled and only Edit, which views,
                // stays enabled.
                for (const char *m : {"Taiin", "Sai", "DataDel", "set", "Col3", "Bed", "Edit"})
                    seen << QStringLiteral("%1=%2").arg(m).arg(b.menuItem(m)->isEnabled());
                onNextModal<PatientRecordDialog>([&](PatientRecordDialog *w) {
                    seen << QString::number(w->readOnlyMode()) << child<QLineEdit>(w, "txtNameKanji")->text()
                         << QString::number(child<QPushButton>(w, "Command1")->isEnabled())
                         << QString::number(child<QPushButton>(w, "Command3")->isEnabled());
                    // The record window opens read-only, with Command1 and Command3 disabled, and
                    // is left with endCmd.
                    child<QPushButton>(w, "endCmd")->click();
                });
                popup(b, 20, "edit");
                b.model().setBedEntry(5, Tanaka); // must never reach any file
            },
            {});
        QCOMPARE(seen, (QStringList {"1", Sato, "Taiin=0", "Sai=0", "DataDel=0", "set=0", "Col3=0", "Bed=0", "Edit=1",
                                     "1", QStringLiteral("佐藤"), "0", "0"}));
        QCOMPARE(occupied(prog->ctx, QString()), (QMap<int, QString> {{20, Sato}}));
        // Both today's layout and the snapshot are unchanged.
        QCOMPARE(occupied(prog->ctx, Day1), (QMap<int, QString> {{20, Sato}}));
    }

    void printRecord()
    {
        // Only the test printer: never a real one on a developer's machine.
        // Where the printing tests must run (CI), a missing printer fails them.
        const bool required = qEnvironmentVariableIntValue("VELTO_REQUIRE_PRINTER");
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
            if (required)
                QFAIL("no private test printer (CUPS_SERVER)");
            QSKIP("no private test printer (CUPS_SERVER)");
        }
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull()) {
            if (required)
                QFAIL("no default printer");
            QSKIP("no default printer");
        }
        // Jobs already queued are recorded so that only this run's jobs are counted.
        const QList<int> before = jobIds(printer.printerName());
        QStringList seen;
        adminRun(
            [&](WardBoardWindow &b) {
                onNextModal<PatientRecordDialog>([&](PatientRecordDialog *w) {
                    // The print dialog can only open from the record window, so its handler is
                    // registered inside the record window's own handler.
                    onNextModal<PrintDialog>([&](PrintDialog *p) {
                        for (const char *c : {"Check1", "Check2", "Check3"})
                            seen << QString::number(child<QCheckBox>(p, c)->isChecked());
                        child<QPushButton>(p, "Command2")->click();
                        if (p->isVisible()) {
                            g_missed << QStringLiteral("print dialog still open");
                            p->reject();
                        }
                    });
                    child<QPushButton>(w, "Command2")->click();
                    child<QPushButton>(w, "endCmd")->click();
                });
                popup(b, 20, "edit");
            },
            {printtext::ConfirmStart});
        QCOMPARE(seen, (QStringList {"1", "1", "1"}));
        QList<int> jobs = jobIds(printer.printerName());
        for (int id : before)
            jobs.removeAll(id);
        QCOMPARE(jobs.size(), 3); // one job per page
    }

    void restrictedAccountOnlyViews()
    {
        // The administrator adds a restricted account through the staff windows.
        QStringList seen;
        adminRun(
            [&](WardBoardWindow &b) {
                onNextModal<StaffListDialog>([&](StaffListDialog *list) {
                    // The staff-edit window opens from cmdAdd_0, and its password window opens
                    // from cmdOk. Each handler is registered before the click that opens its
                    // window.
                    onNextModal<QDialog>([&](QDialog *dlg) {
                        seen << dlg->windowTitle();
                        child<QLineEdit>(dlg, "txtUser")->setText("nurse2");
                        child<QLineEdit>(dlg, "txtName")->setText(QStringLiteral("高橋"));
                        child<QRadioButton>(dlg, "Option1")->setChecked(true);
                        onNextModal<QDialog>([&](QDialog *pw) {
                            // The password is typed key by key.
                            QTest::keyClicks(child<QLineEdit>(pw, "txtPassword"), "np2");
                            QTest::keyClicks(child<QLineEdit>(pw, "txtPasswordRet"), "np2");
                            child<QPushButton>(pw, "OKButton")->click();
                        });
                        child<QPushButton>(dlg, "cmdOk")->click();
                    });
                    child<QPushButton>(list, "cmdAdd_0")->click();
                    // The list's OK is what writes the accounts to the settings.
                    child<QPushButton>(list, "cmdOk")->click();
                    if (list->isVisible()) {
                        g_missed << QStringLiteral("staff list still open");
                        list->reject();
                    }
                });
                b.menuItem("kangofu")->trigger();
            },
            {});
        QCOMPARE(seen, QStringList {QStringLiteral("新しいスタッフの設定")});
        {
            SettingsStore stored(ini());
            QCOMPARE(stored.value("Pass", "cnt"), QStringLiteral("2"));
            QVERIFY(adminStored(stored.value("Pass", "user1")));
            // The new account is stored as one comma-separated line after the administrator's.
            QCOMPARE(stored.value("Pass", "user2"), QStringLiteral("nurse2,1,高橋,np2"));
        }

        // Restart and log in with it: looking only, nothing written.
        start(QDate(2026, 12, 11));
        QFile::remove(at("BackUp/" + Day2 + "/ROOM.WBD")); // would come back only from an automatic backup
        // The layout's bytes are kept so the check after the run can prove nothing was written.
        const QByteArray layoutBefore = [&] {
            QFile f(at("DB/ROOM.WBD"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        seen.clear();
        prog->prompter.clear();
        // runProgram is called directly because adminRun's checks assume the administrator.
        const int rc = runProgram("nurse2", "np2", [&](WardBoardWindow &b) {
            b.bedFocused(20);
            for (const char *m : {"Taiin", "Sai", "DataDel", "set", "Col3", "Bed", "Backup", "Edit"})
                seen << QStringLiteral("%1=%2").arg(m).arg(b.menuItem(m)->isEnabled());
            // Bed 3 is free, and a restricted account cannot open a new record there.
            b.bedFocused(3);
            seen << QStringLiteral("free edit=%1").arg(b.popupMenu()->item("edit")->isEnabled());
            onNextModal<PatientRecordDialog>([&](PatientRecordDialog *w) {
                seen << QString::number(w->readOnlyMode()) << child<QLineEdit>(w, "txtNameKanji")->text()
                     << QString::number(child<QPushButton>(w, "Command3")->isEnabled());
                child<QPushButton>(w, "endCmd")->click();
            });
            popup(b, 20, "edit");
            // The drag must be refused, so bed 20 still holds Sato, as the tooltip shows.
            drop(b, 20, 4);
            seen << b.bedButton(20)->toolTip();
        });
        QCOMPARE(rc, 0);
        QVERIFY2(g_missed.isEmpty(), qPrintable(g_missed.join('\n')));
        // A view-only run asks nothing.
        QCOMPARE(prog->prompter.texts(), QStringList());
        QCOMPARE(prog->ctx.currentAccount.authority, Authority::Restricted);
        QCOMPARE(seen, (QStringList {"Taiin=0", "Sai=0", "DataDel=0", "set=0", "Col3=0", "Bed=0", "Backup=0", "Edit=1",
                                     "free edit=0", "1", QStringLiteral("佐藤"), "0", Sato}));
        QFile f(at("DB/ROOM.WBD"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The layout file is byte for byte the same as before the run.
        QCOMPARE(f.readAll(), layoutBefore);
        // Closing this run writes no automatic snapshot.
        QVERIFY(!QFile::exists(at("BackUp/" + Day2 + "/ROOM.WBD")));
        QCOMPARE(files(at("DB")), (QStringList {"HOSPITAL_INFO.WBD", "ROOM.WBD", "ROOM_COL.WBD", "ROOM_NO.WBD", Sato}));
    }
};

// QTEST_MAIN gives the test a full QApplication, which the real windows need.
QTEST_MAIN(TestWardDay)
#include "tst_wardday.moc"
