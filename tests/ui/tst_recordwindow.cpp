/*
 * Qt Test suite that drives PatientRecordDialog the way a user would and checks what reaches the
 * screen, the prompter and the record files. Each slot builds a Fixture with its folders and a
 * signed-in account. Many slots first store a record with writePatientRecord under a bed key. The
 * slot then opens the dialog through a RecordHost, acts on widgets found by objectName and checks
 * the window's state, the prompter's recorded messages, the saved and printRequested signals and
 * the bytes left in the DB folder. Data-driven slots pair a _data function, which declares columns
 * and rows, with a slot of the same name that fetches them.
 */
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/textfile.h"
#include "print/paintercanvas.h"
#include "record/recordfields.h"
#include "record/recordfile.h"
#include "record/recordsave.h"
#include "store/sharedwardsettings.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/patients.h"
#include "support/recordpages.h"
#include "support/testcontext.h"
#include "support/widgets.h"
#include "ui/patientrecorddialog.h"

using namespace velto;
using velto::test::TestContext;

namespace {

// Bed and file key of the fixture patient; saves of storedPatient() data, or of the names and
// birth date typed in admitOnFreeBed, produce this key, as the oldKey checks there show.
const QString &kKey = test::Sato;
// Name of the snapshot folder under BackUp that the read-only and age tests move a record into, so
// only that day's copy exists.
const QString kSnapshot = QStringLiteral("令和08年12月09日");

// Shared setup for every slot: a TestContext whose folders exist and whose current account has
// full authority.
struct Fixture : TestContext {
    Fixture()
    {
        // The folders must exist before any record is written or read through fx.path("DB/...").
        makeFolders();
        // The first and third values are the account id and display name; the status line shows
        // them as id(name), and a save stores the display name at key "301".
        ctx.currentAccount = {QStringLiteral("nurse1"), Authority::Full, QStringLiteral("山田"), QStringLiteral("pw")};
    }
};

// Builds the fixture record and adds values the tests read back: the ID at "000", the age at
// "006", a typed infection at "058" and the last progress line at "A10", which the dialog shows in
// txtKeireki_39.
PatientRecord storedPatient()
{
    // The base record from the test support gives the names and birth date behind kKey.
    PatientRecord r = test::patientRecord();
    r.setValue("000", QStringLiteral("A-1"));
    r.setValue("006", QStringLiteral("91歳")); // born 昭和10年5月3日, on the fixture's day
    // Stored text that is not one of the list's items, so the tests can check that the window
    // shows and keeps it as is.
    r.setValue("058", QStringLiteral("結核")); // typed, not a list item
    r.setValue("A10", QStringLiteral("最終行"));
    return r;
}

// A value of its own in every field, several longer than their field takes.
PatientRecord everyFieldFilled()
{
    // The listed keys are the names, sex, age, birth date parts and photo path; they keep
    // storedPatient's values so makePatientKey still gives kKey and the photo stays empty.
    PatientRecord r = storedPatient();
    const QStringList named {"003", "004", "005", "006", "007", "008", "009", "010", "400"};
    // Only fields with a control get a value; each is its key plus a suffix, so every field holds
    // something distinct and a mix-up between two keys shows in a comparison.
    for (const RecordField &f : recordFields())
        if (f.hasControl() && !named.contains(f.key))
            r.setValue(f.key, f.key + QStringLiteral("の値"));
    return r;
}

// Returns the text that pdftotext extracts from a PDF file, or an empty string when the tool fails
// or runs past a minute.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // The "-" output argument makes pdftotext write to standard output, which is read below.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // A timeout or a nonzero exit gives an empty string, which then fails the caller's contains()
    // and equality checks instead of throwing.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

using test::child;
using test::fieldOnItsTab;
using test::showTabOf;

// Typing as the user does, one character at a time (QTest only types ASCII).
void type(QWidget *target, const QString &s)
{
    // Each character becomes its own press and release carrying the character as text with
    // Key_unknown, so a QLineEdit inserts it through its normal key handling, limits and
    // validators included.
    for (const QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers synchronously, so the text is in the widget when type() returns.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

using test::readBytes;

// Returns what a field named `name` shows: a line edit's text, or a combo box's current text.
QString text(QWidget &w, const QString &name)
{
    // A combo box's own line edit is skipped here, because the combo box's currentText is what the
    // field shows.
    if (auto *e = w.findChild<QLineEdit *>(name); e && !e->parent()->inherits("QComboBox"))
        return e->text();
    if (auto *c = w.findChild<QComboBox *>(name))
        return c->currentText();
    // A marker no field holds, so a misspelt or unbuilt field fails the comparison instead of
    // matching an empty value.
    return QStringLiteral("<missing>");
}

} // namespace

// Test object run by QTEST_MAIN; each private slot is one test, and each slot ending in _data
// supplies the rows for the slot of the same name.
class TstRecordWindow : public QObject {
    Q_OBJECT

private slots:
    // Checks the title, the 21 tab captions laid out as three rows of seven buttons, and that rows
    // keep their places when tabs in other rows are chosen.
    void tabsInThreeRowsOfSeven()
    {
        Fixture fx;
        // A default RecordHost opens the window for a free bed, with no stored record.
        PatientRecordDialog w(fx.ctx, RecordHost {});
        QCOMPARE(w.windowTitle(), QStringLiteral("患者情報"));
        const QStringList captions {
            " 個人情報",  " 診断名",   " 既往歴  ",   " 内服薬",         "　最終ﾊﾞｲﾀﾙｻｲﾝ", "　感染症",  " ｱﾚﾙｷﾞｰ",
            "　障　害　", "　麻　痺",  " 装具・器具", " 現在までの経過", " ｷｰﾊﾟｰｿﾝ",       "　問題点",  " その他",
            " 食事状態",  " 排泄状態", " 清潔状態",   " 移動・移乗",     " ｺﾐｭﾆｹｰｼｮﾝ",     " 創部管理", " 呼吸管理"};
        // The tab strip is found as SSTab1; its rows are SSTab1_row_0..2 and its buttons
        // SSTab1_tab_N, where N is row * 7 + col, so row 1, column 3 is tab 10.
        QWidget *tabs = child<QWidget>(w, "SSTab1");
        QVERIFY(tabs);
        for (int row = 0; row < 3; ++row) {
            QWidget *r = child<QWidget>(*tabs, QStringLiteral("SSTab1_row_%1").arg(row));
            QVERIFY(r);
            const auto buttons = r->findChildren<QPushButton *>();
            // Exactly seven buttons per row also proves that no button of another row is parented
            // here.
            QCOMPARE(buttons.size(), 7);
            for (int col = 0; col < 7; ++col) {
                auto *b = child<QPushButton>(*r, QStringLiteral("SSTab1_tab_%1").arg(row * 7 + col));
                QVERIFY(b);
                QCOMPARE(b->text(), captions[row * 7 + col]);
            }
        }
        w.show();
        // Positions are compared only once the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The rows stand in the tabs' order and stay there: a click on a tab
        // of another row moves no tab from under the mouse.
        auto places = [&] {
            // Top-left corner of each of the 21 tab buttons, mapped into window coordinates so the
            // values can be compared across clicks.
            QList<QPoint> at;
            for (int tab = 0; tab < 21; ++tab) {
                auto *b = child<QPushButton>(w, QStringLiteral("SSTab1_tab_%1").arg(tab));
                at << b->mapTo(&w, QPoint(0, 0));
            }
            return at;
        };
        const QList<QPoint> before = places();
        // Tabs 0, 7 and 14 open rows 0, 1 and 2, so this checks that the rows stand top to bottom
        // in tab order.
        QVERIFY(before[0].y() < before[7].y() && before[7].y() < before[14].y());
        // Tab 10 is in the middle row and tab 18 in the bottom row; after each click, pending
        // layout events run before positions are compared again.
        QTest::mouseClick(child<QPushButton>(w, "SSTab1_tab_10"), Qt::LeftButton);
        QCOMPARE(w.currentTab(), 10);
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
        QTest::mouseClick(child<QPushButton>(w, "SSTab1_tab_18"), Qt::LeftButton);
        QCOMPARE(w.currentTab(), 18);
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
        // Only the chosen tab's button stays checked; tab 0 was checked when the window opened.
        QVERIFY(child<QPushButton>(w, "SSTab1_tab_18")->isChecked());
        QVERIFY(!child<QPushButton>(w, "SSTab1_tab_0")->isChecked());
        // When VELTO_SHOTS names a folder, a screenshot is saved there; the test passes either
        // way.
        if (!qEnvironmentVariableIsEmpty("VELTO_SHOTS"))
            w.grab().save(qEnvironmentVariable("VELTO_SHOTS") + "/record-tab-rows.png");
    }

    // The window opens in its first field; the tab keys turn the pages from
    // inside a field, wrapping at either end, and land in the page's first
    // field.
    void keyboardFromOpeningOn_data()
    {
        // Rows cover a new record, a stored record, and a stored record opened by a restricted
        // account.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("authority");
        QTest::newRow("new record") << false << int(Authority::Full);
        QTest::newRow("stored record") << true << int(Authority::Full);
        QTest::newRow("restricted account") << true << int(Authority::Restricted);
    }
    // Checks that focus starts in txtID and that the page keys move between tabs from inside a
    // field, wrapping at both ends.
    void keyboardFromOpeningOn()
    {
        QFETCH(bool, stored);
        QFETCH(int, authority);
        Fixture fx;
        RecordHost host;
        if (stored) {
            // A stored record needs both the file and a bed entry naming it.
            QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
            host.bedEntry = kKey;
        }
        // The authority column holds the enum as an int, since that is the value stored in the
        // test data.
        fx.ctx.currentAccount.authority = static_cast<Authority>(authority);
        PatientRecordDialog w(fx.ctx, host);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // QTRY_COMPARE waits, because the first field takes focus only after the window becomes
        // active.
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "txtID"));

        // Each pair is a key combination and the tab expected after it: from tab 0, Ctrl+Tab gives
        // 1 and Ctrl+PageDown gives 2; Ctrl+Shift+Tab and Ctrl+PageUp step back; PageUp from 0
        // wraps to 20, Ctrl+Tab from 20 wraps to 0, and Ctrl+Shift+Backtab from 0 wraps to 20.
        const QList<std::pair<QKeyCombination, int>> steps {
            {Qt::CTRL | Qt::Key_Tab, 1},
            {Qt::CTRL | Qt::Key_PageDown, 2},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, 1},
            {Qt::CTRL | Qt::Key_PageUp, 0},
            {Qt::CTRL | Qt::Key_PageUp, 20},
            {Qt::CTRL | Qt::Key_Tab, 0},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 20},
        };
        for (const auto &[keys, tab] : steps) {
            // Each key goes to whatever holds the focus after the previous step, so the keys are
            // checked from inside the newly reached page.
            QWidget *in = QApplication::focusWidget();
            QVERIFY(in);
            QTest::keyClick(in, keys.key(), keys.keyboardModifiers());
            QCOMPARE(w.currentTab(), tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now && now->isVisible(), qPrintable(QString::number(tab)));
            // The focused widget must be a record field that belongs to the new tab; a focus left
            // on a tab button or a hidden page fails here.
            const RecordField *f = recordFieldByObjectName(now->objectName());
            QVERIFY2(f && f->tab == tab, qPrintable(now->objectName()));
        }
        QVERIFY(w.isVisible());
    }

    // Each field, typed into by its objectName as the user types, reaches
    // the saved file's bytes at its own key, cut at the field's limit. Lists
    // offer their items (the birth date's only those); the age list takes
    // no typing and follows the birth date.
    void typedFieldsReachTheirKeys()
    {
        // Types into every field with a control, saves, and compares the file's lines key by key
        // with what each field should have kept.
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Holds, for each file key, the value the saved file must hold.
        QHash<QString, QString> expected; // key -> value in the file
        // Counts typed fields, so each gets a distinct two-letter mark.
        int n = 0;
        for (const RecordField &f : recordFields()) {
            if (!f.hasControl())
                continue;
            // fieldOnItsTab shows the field's tab first, which also builds pages that were never
            // shown.
            QWidget *field = fieldOnItsTab<QWidget>(w, f.objectName());
            QVERIFY2(field, qPrintable(f.objectName()));
            // Fields with a declared input mode must have the input method on for Hiragana and off
            // for every other mode.
            if (f.inputMode != InputMode::Default)
                QCOMPARE(field->testAttribute(Qt::WA_InputMethodEnabled), f.inputMode == InputMode::Hiragana);
            auto *list = qobject_cast<QComboBox *>(field);
            if (list) {
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->itemText(i);
                QCOMPARE(items, recordListItems(f.control));
                // Every list except a fixed list accepts typing.
                QCOMPARE(list->isEditable(), f.kind != FieldKind::FixedList);
            }
            if (f.kind == FieldKind::PhotoPath) {
                // The photo path is never typed, so a fresh record saves it empty.
                expected.insert(f.key, QString()); // set by the photo dialog only
                continue;
            }
            if (f.kind == FieldKind::FixedList) {
                // Birth year, month and day: 1935-05-03 (Showa 10).
                const int index = f.key == recordkey::Year ? 9 : f.key == recordkey::Month ? 4 : 2;
                list->setCurrentIndex(index);
                expected.insert(f.key, list->itemText(index));
                continue;
            }
            QLineEdit *edit = list ? list->lineEdit() : qobject_cast<QLineEdit *>(field);
            QVERIFY2(edit, qPrintable(f.objectName()));
            // The era gets a real era name, because the age below is worked out from it.
            if (f.key == recordkey::Era) {
                type(edit, QStringLiteral("昭和"));
                expected.insert(f.key, QStringLiteral("昭和"));
                continue;
            }
            // Two letters no other field gets, then more than the limit allows.
            const QString mark = QString(QChar(u'a' + n / 26)) + QChar(u'a' + n % 26);
            ++n;
            // The x's number at least three and at least the limit, so the text always runs past
            // the limit: with a limit of 7 it is 9 characters long and the first 7 are expected.
            const QString typed = mark + QString(qMax(f.maxLength, 3), QLatin1Char('x'));
            // Editable lists may start with a default such as the paralysis list's value, so the
            // line is emptied before typing.
            edit->clear();
            type(edit, typed);
            if (f.kind == FieldKind::AgeList)
                QVERIFY(edit->text().isEmpty()); // filled below from the birth date
            else
                expected.insert(f.key, f.maxLength > 0 ? typed.left(f.maxLength) : typed);
        }
        // The age list is disabled, so its value can only come from the birth date.
        QVERIFY(!child<QComboBox>(w, "cmbNenrei")->isEnabled());
        // Leaving the birth date fills the age.
        QVERIFY(showTabOf(w, "cmbYmd1"));
        // Focus goes first to the era and then away from it; the age is worked out when focus
        // leaves the birth date.
        child<QComboBox>(w, "cmbYmd1")->setFocus();
        QTRY_VERIFY(child<QComboBox>(w, "cmbYmd1")->hasFocus());
        child<QComboBox>(w, "cmbSeibetu")->setFocus();
        QTRY_COMPARE(text(w, "cmbNenrei"), QStringLiteral("91歳"));
        expected.insert(recordkey::Age, QStringLiteral("91歳"));

        QVERIFY(w.save());
        // A save that passes its checks shows no prompt, so any message here marks a rejected or
        // doubtful save.
        QCOMPARE(fx.prompter.texts(), QStringList());
        // The file name is family name, given name and the birth date spelt out, joined by
        // underscores, so makePatientKey's output can be found in DB.
        const QString key = expected.value(recordkey::FamilyName) + "_" + expected.value(recordkey::GivenName) + "_"
                            + QStringLiteral("昭和10年5月3日");
        QString content, error;
        // textfile::decode turns the file's bytes into text and fills `error` when the bytes
        // cannot be decoded.
        QVERIFY2(textfile::decode(readBytes(fx.path("DB/" + key)), &content, &error), qPrintable(error));
        QHash<QString, QString> stored;
        // Each line is a three-character key, a separator and the value, so left(3) is the key and
        // mid(4) the value; lines end in CRLF.
        for (const QString &line : content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            stored.insert(line.left(3), line.mid(4));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(
                stored.value(it.key(), QStringLiteral("<none>")) == it.value(),
                qPrintable(it.key() + ": " + stored.value(it.key(), QStringLiteral("<none>")) + " != " + it.value()));
    }

    // Checks that the ID box draws its text in red and the captions, tooltips and default flag of
    // the five buttons.
    void buttonsAndTheRedId()
    {
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        QCOMPARE(child<QLineEdit>(w, "txtID")->palette().color(QPalette::Text), QColor(Qt::red));
        const QList<QStringList> buttons {
            {"Command1", "OK(&O)", "患者情報を保存し、画面を閉じます"},
            {"Command3", "保存(&S)", "患者情報を保存します"},
            {"endCmd", "ｷｬﾝｾﾙ(&C)", "患者情報を保存せず、画面を閉じます"},
            {"Command2", "印刷(&P)", "患者情報を印刷します（サマリー）"},
            {"HelpCmd", "ﾍﾙﾌﾟ(&H)", "ヘルプを表示します"},
        };
        for (const QStringList &b : buttons) {
            auto *button = child<QPushButton>(w, b[0]);
            QVERIFY(button);
            QCOMPARE(button->text(), b[1]);
            QCOMPARE(button->toolTip(), b[2]);
        }
        // The save button is the default button, the one a QDialog presses on Enter;
        // admitOnFreeBed relies on this when Enter in a field saves and keeps the window open.
        QVERIFY(child<QPushButton>(w, "Command3")->isDefault());
    }

    // At its normal size the window shows every page whole: each text box
    // as wide as its limit (the address lines their 35 and 37 characters),
    // and the 27 lines of 問題点 and その他 without scrolling.
    void normalSizeShowsEveryPageWhole()
    {
        // Walks every tab and checks that nothing scrolls, that each hiragana text box is wide
        // enough for its limit, and that the window keeps its opening size.
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize normal = w.size();
        // Each page is built when first shown: the window must not grow then.
        for (int tab = 0; tab < 21; ++tab) {
            // selectTab builds a page the first time it is shown; the events processed afterwards
            // let its layout settle before sizes are read.
            w.selectTab(tab);
            QCoreApplication::processEvents();
            auto *page = w.findChild<QScrollArea *>(QStringLiteral("SSTab1_page_%1").arg(tab));
            QVERIFY(page);
            // A scroll bar maximum of zero means the page fits its area in that direction.
            QVERIFY2(page->verticalScrollBar()->maximum() == 0, qPrintable(QString::number(tab)));
            QVERIFY2(page->horizontalScrollBar()->maximum() == 0, qPrintable(QString::number(tab)));
            for (const RecordField &f : recordFields()) {
                // Only hiragana text fields with a positive limit are measured.
                if (f.tab != tab || f.kind != FieldKind::Text || f.inputMode != InputMode::Hiragana || f.maxLength <= 0)
                    continue;
                auto *e = w.findChild<QLineEdit *>(f.objectName());
                QVERIFY2(e, qPrintable(f.objectName()));
                // The width needed is that of the field's limit in the full-width hiragana
                // character U+3042, capped at 60; a limit of 35 needs 35 such characters.
                const int needed
                    = e->fontMetrics().horizontalAdvance(QString(std::min(f.maxLength, 60), QChar(0x3042)));
                QVERIFY2(e->width() >= needed, qPrintable(f.objectName()));
            }
        }
        // Building a page must not have grown the window.
        QCOMPARE(w.size(), normal);
        w.selectTab(12);
        // The 27th line of 問題点, at index 26, is visible on tab 12 without scrolling.
        QVERIFY(w.findChild<QLineEdit *>("txtMondaiten_26")->isVisible());
    }

    // Fills a free bed's record through the widgets, saves it with Enter and checks the signal,
    // the status line and the values read back from the file.
    void admitOnFreeBed()
    {
        Fixture fx;
        QStringList saved;
        RecordHost host;
        PatientRecordDialog w(fx.ctx, host);
        // `saved` gets the new key followed by the caption the window passes along; the check
        // below expects the family name as the caption.
        QObject::connect(&w, &PatientRecordDialog::saved,
                         [&](const QString &key, const QString &caption) { saved << key << caption; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // A free bed: everything empty, paralysis "なし", the photo button shown.
        QCOMPARE(text(w, "txtNameKanji"), QString());
        QVERIFY(showTabOf(w, "cmbMasui"));
        QCOMPARE(text(w, "cmbMasui"), QStringLiteral("なし"));
        QVERIFY(showTabOf(w, "txtID"));
        // Index -1 means the birth year list starts with nothing chosen.
        QCOMPARE(child<QComboBox>(w, "cmbYmd2")->currentIndex(), -1);
        // On a record without a photo, the button for choosing one shows and Command5 is hidden;
        // photoChoice shows the two trading places once a picture is chosen.
        QVERIFY(child<QPushButton>(w, "Command4")->isVisible());
        QVERIFY(!child<QPushButton>(w, "Command5")->isVisible());
        // No save has happened yet, so the status line is empty.
        QCOMPARE(w.statusText(), QString());

        auto *id = child<QLineEdit>(w, "txtID");
        // QTest::keyClicks types ASCII only, which is enough for digits; 30 nines are typed and 26
        // kept, so the ID's limit is 26.
        QTest::keyClicks(id, QString(30, QLatin1Char('9')));
        QCOMPARE(id->text().size(), 26);

        type(child<QLineEdit>(w, "txtNameKanji"), QStringLiteral("佐藤"));
        type(child<QLineEdit>(w, "txtNameKanji2"), QStringLiteral("一郎"));
        // Birth year, month and day are chosen before the era is typed, so the era is the last
        // part filled.
        child<QComboBox>(w, "cmbYmd2")->setCurrentIndex(9);
        child<QComboBox>(w, "cmbYmd3")->setCurrentIndex(4);
        child<QComboBox>(w, "cmbYmd4")->setCurrentIndex(2);
        child<QComboBox>(w, "cmbYmd1")->setFocus();
        QTRY_VERIFY(child<QComboBox>(w, "cmbYmd1")->hasFocus());
        type(child<QComboBox>(w, "cmbYmd1")->lineEdit(), QStringLiteral("昭和"));
        // Typing the era alone does not fill the age.
        QCOMPARE(text(w, "cmbNenrei"), QString());
        // Leaving the typed era with all four filled gives the age.
        auto *sex = child<QComboBox>(w, "cmbSeibetu");
        sex->setFocus();
        QTRY_COMPARE(text(w, "cmbNenrei"), QStringLiteral("91歳"));
        type(sex->lineEdit(), QStringLiteral("男性"));
        // The infection text is set directly on the list's line edit; it is not one of the list's
        // items.
        fieldOnItsTab<QComboBox>(w, "cmbKansenAri")->lineEdit()->setText(QStringLiteral("結核"));

        // Enter in a field saves; the window stays open.
        QVERIFY(showTabOf(w, "txtNameKanji"));
        QTest::keyClick(child<QLineEdit>(w, "txtNameKanji"), Qt::Key_Return);
        // An empty prompter means every save check passed.
        QVERIFY2(fx.prompter.asked.isEmpty(), qPrintable(fx.prompter.texts().join('|')));
        QCOMPARE(saved, (QStringList {kKey, QStringLiteral("佐藤")}));
        // After a save, the status line shows the account as id(name) and the fixture clock's
        // time.
        QCOMPARE(w.statusText(), QStringLiteral("最終更新者 : nurse1(山田)   最終更新時間 : 2026/12/10 09:30:00"));
        QVERIFY(w.isVisible());
        // The saved key becomes the window's old key, which later saves rename from.
        QCOMPARE(w.oldKey(), kKey);

        PatientRecord back;
        QCOMPARE(readPatientRecord(fx.ctx, RecordRef::today(kKey), &back), RecordReadResult::Read);
        // The 26 nines typed into txtID are stored at "000".
        QCOMPARE(back.value("000"), QString(26, QLatin1Char('9')));
        QCOMPARE(back.value("005"), QStringLiteral("男性"));
        QCOMPARE(back.value("006"), QStringLiteral("91歳"));
        QCOMPARE(back.value("058"), QStringLiteral("結核"));
        // The paralysis list's preset value is saved at "072" even though it was never touched.
        QCOMPARE(back.value("072"), QStringLiteral("なし"));
        // The account's display name is stored at "301" by the save.
        QCOMPARE(back.value("301"), QStringLiteral("山田"));
    }

    // OK with no family name shows one message and saves nothing; the window returns to the first
    // page with the family name focused.
    void emptyFamilyNameRefusedWithFocus()
    {
        Fixture fx;
        bool saved = false;
        RecordHost host;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Starting on tab 12 shows that the check moves the window back to the page of the faulty
        // field.
        w.setCurrentTab(12);
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(fx.prompter.texts(), QStringList {QStringLiteral("名字を入力してください")});
        QVERIFY(!saved);
        QVERIFY(w.isVisible()); // OK closes only after a passed check
        QCOMPARE(w.currentTab(), 0);
        QTRY_VERIFY(child<QLineEdit>(w, "txtNameKanji")->hasFocus());
        // No record file was written.
        QVERIFY(QDir(fx.path("DB")).entryList(QDir::Files).isEmpty());
    }

    // Changing the given name of a stored record changes its key; OK must save under the new key
    // and leave no file under the old one.
    void renameThroughOkLeavesOneFile()
    {
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        QStringList saved;
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &key, const QString &) { saved << key; });
        QVERIFY(showTabOf(w, "cmbKansenAri"));
        QCOMPARE(text(w, "cmbKansenAri"), QStringLiteral("結核")); // stored typed value shown as is
        QVERIFY(showTabOf(w, "txtKeireki_39"));
        QCOMPARE(text(w, "txtKeireki_39"), QStringLiteral("最終行"));
        child<QLineEdit>(w, "txtNameKanji2")->setText(QStringLiteral("次郎"));
        // saveAndClose is the routine behind OK.
        w.saveAndClose();
        const QString renamed = QStringLiteral("佐藤_次郎_昭和10年5月3日");
        QCOMPARE(saved, QStringList {renamed});
        QCOMPARE(QDir(fx.path("DB")).entryList(QDir::Files), QStringList {renamed});
    }

    // Whatever the file holds comes back unchanged from a save without edits:
    // values longer than a field's limit, values that are no list item.
    void storedValuesSurviveUnchangedSave_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row stores a value the window's widgets would not produce, under its key; the ID
        // and zip rows are longer than the limits seen in admitOnFreeBed (26) and
        // longStoredValueKeepsTypingLimited (3).
        QTest::newRow("ID over its limit") << "000" << QString(30, QLatin1Char('9'));
        QTest::newRow("zip over its limit") << "013"
                                            << "1234567";
        QTest::newRow("address over its limit") << "017" << QString(40, QChar(0x5C71));
        QTest::newRow("note line over its limit") << "A10" << QString(40, QChar(0x884C));
        QTest::newRow("year with a leading zero") << "008" << QStringLiteral("05年");
        QTest::newRow("day with a leading zero") << "010" << QStringLiteral("03日");
        QTest::newRow("blood group in other case") << "011" << QStringLiteral("ab型");
        // A tab and a trailing space inside a note must survive as they are.
        QTest::newRow("tab inside a note") << "147" << QStringLiteral("a\tb ");
    }
    // Stores a record holding the row's value, opens it, saves without edits and requires the
    // file's bytes to be unchanged.
    void storedValuesSurviveUnchangedSave()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Fixture fx;
        PatientRecord r = storedPatient();
        r.setValue(key, value);
        // The age is first set to the day's value, because a save always writes the day's age;
        // with a stale age the bytes would differ for that reason alone.
        refreshAge(&r, fx.clock.now().date()); // the age is always the day's
        // The file name comes from makePatientKey, the key the record builds for itself.
        const QString file = fx.path("DB/" + makePatientKey(r));
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(makePatientKey(r)), r));
        const QByteArray before = readBytes(file);

        RecordHost host;
        host.bedEntry = makePatientKey(r);
        PatientRecordDialog w(fx.ctx, host);
        // The window's record holds the stored value as read, before any save.
        QCOMPARE(w.record().value(key), value);
        QVERIFY(w.save());
        QVERIFY2(fx.prompter.asked.isEmpty(), qPrintable(fx.prompter.texts().join('|')));
        // Only the one file remains, under the same key.
        QCOMPARE(QDir(fx.path("DB")).entryList(QDir::Files), QStringList {host.bedEntry});
        QCOMPARE(readBytes(file), before);
    }

    // The age shown, saved and printed is what the birth date gives on the
    // window's day (a snapshot's day for a past day), whatever the file holds,
    // and working it out asks nothing.
    void ageIsTheDays_data()
    {
        // Each row gives the age stored in the file, whether the window is for today or for a
        // snapshot day, and the age it must show.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("shown");
        // Whatever the file holds, whether stale, empty or beyond the list, the birth date
        // decides; today the birthday has come, giving 64, and on the snapshot's day, the day
        // before it, the age is one less, 63.
        QTest::newRow("stale") << "50歳" << true << "64歳";
        QTest::newRow("empty") << "" << true << "64歳";
        QTest::newRow("over the list") << "121歳" << true << "64歳";
        QTest::newRow("the day before the birthday") << "50歳" << false << "63歳";
    }
    // Stores a record with a birth date of era year 37, month 12 and day 10 and the row's age,
    // opens it for today or for the snapshot, and checks the age shown and, today, the age saved.
    void ageIsTheDays()
    {
        QFETCH(QString, stored);
        QFETCH(bool, today);
        QFETCH(QString, shown);
        Fixture fx;
        PatientRecord r = storedPatient();
        r.setValue("008", QStringLiteral("37年"));
        r.setValue("009", QStringLiteral("12月"));
        r.setValue("010", QStringLiteral("10日"));
        r.setValue("006", stored);
        const QString key = makePatientKey(r);
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(key), r));
        if (!today) {
            // For a snapshot day the file is moved into the snapshot folder, so only the
            // snapshot's copy can give the age shown.
            QDir().mkpath(fx.path("BackUp/" + kSnapshot));
            QVERIFY(QFile::rename(fx.path("DB/" + key), fx.path("BackUp/" + kSnapshot + "/" + key)));
        }
        RecordHost host;
        host.bedEntry = key;
        // A host for a past day gives today as false and names the snapshot folder to read from.
        host.today = today;
        host.snapshotFolder = today ? QString() : kSnapshot;
        PatientRecordDialog w(fx.ctx, host);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(text(w, "cmbNenrei"), shown);
        // Working out the age must not prompt.
        QVERIFY2(fx.prompter.asked.isEmpty(), qPrintable(fx.prompter.texts().join('|')));
        // A snapshot is read-only, so only today's window is saved.
        if (!today)
            return;
        QVERIFY(w.save());
        PatientRecord back;
        QCOMPARE(readPatientRecord(fx.ctx, RecordRef::today(key), &back), RecordReadResult::Read);
        // The file receives the age the window showed.
        QCOMPARE(back.value("006"), shown);
        QVERIFY2(fx.prompter.asked.isEmpty(), qPrintable(fx.prompter.texts().join('|')));
    }

    // A record stored by an earlier version under a name holding "_" still
    // opens, whole, from its bed.
    void storedNameWithKeySeparatorOpens()
    {
        // The family name holds an underscore, the character that separates the parts of the key,
        // so splitting the key would give a wrong name.
        Fixture fx;
        PatientRecord r = storedPatient();
        r.setValue("003", QStringLiteral("田_中"));
        const QString key = QStringLiteral("田_中_一郎_昭和10年5月3日");
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(key), r));
        RecordHost host;
        host.bedEntry = key;
        PatientRecordDialog w(fx.ctx, host);
        // The names shown come from the record's values, not from the file name.
        QCOMPARE(text(w, "txtNameKanji"), QStringLiteral("田_中"));
        QCOMPARE(text(w, "txtNameKanji2"), QStringLiteral("一郎"));
        // Opening such a record does not make it read-only, though a save of an underscore in a
        // name is rejected in rejectedOkKeepsWindowOpen.
        QVERIFY(!w.readOnlyMode());
    }

    // A save after only the first page was shown writes every other field's
    // bytes as they were read.
    void pagesNeverShownSaveAsRead()
    {
        // Stores a record with every field filled, changes only the ID while the other pages stay
        // unbuilt, saves, and compares the file line by line.
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), everyFieldFilled()));
        const QString file = fx.path("DB/" + kKey);
        // Splitting on '\n' leaves each line with its trailing '\r', which is why the expected ID
        // line ends in "\r".
        const QList<QByteArray> before = readBytes(file).split('\n');
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The field of the diagnosis page does not exist yet, which shows that only the first page
        // was built.
        QVERIFY(!w.findChild<QWidget *>("txtShindan_0")); // the other pages were never built
        child<QLineEdit>(w, "txtID")->setText(QStringLiteral("B-2"));
        QVERIFY(w.save());
        QCOMPARE(fx.prompter.texts(), QStringList());
        const QList<QByteArray> after = readBytes(file).split('\n');
        // The same number of lines, each equal except the ID line, means the unbuilt pages' fields
        // were written back exactly as read.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i].startsWith("000:") ? QByteArray("000:B-2\r") : before[i]);
    }

    // Print reads every field whether its page was shown or not: the
    // summary of a window whose pages were never shown is the one of a
    // window shown page by page.
    void printSeesPagesNeverShown()
    {
        // Compares the record handed to print from a window whose pages were never shown with one
        // from a window whose every page was shown, and then, when pdftotext is present, the
        // summary texts of both.
        Fixture fx;
        const PatientRecord stored = everyFieldFilled();
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), stored));
        // Opens a fresh window, optionally clicks every tab to build each page, presses Print and
        // returns the record captured when printRequested fires.
        auto printed = [&](bool showEveryPage) {
            PatientRecord r;
            RecordHost host;
            host.bedEntry = kKey;
            PatientRecordDialog w(fx.ctx, host);
            // The record is copied inside the signal, while the window still exists.
            QObject::connect(&w, &PatientRecordDialog::printRequested, [&] { r = w.record(); });
            for (int tab = 0; showEveryPage && tab < recordTabs().size(); ++tab)
                child<QPushButton>(w, QStringLiteral("SSTab1_tab_%1").arg(tab))->click();
            child<QPushButton>(w, "Command2")->click();
            return r;
        };
        const PatientRecord neverShown = printed(false);
        const PatientRecord allShown = printed(true);
        for (const RecordField &f : recordFields()) {
            if (!f.hasControl())
                continue;
            // Both records must equal the stored one in every field with a control.
            QCOMPARE(neverShown.value(f.key), stored.value(f.key));
            QCOMPARE(allShown.value(f.key), stored.value(f.key));
        }
        // Without pdftotext the summary text cannot be read, so the rest of the test is skipped.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils not installed");
        // Writes the summary PDFs for a record into the fixture folder and joins the text of every
        // page.
        auto summaryText = [&](const PatientRecord &r, const QString &name) {
            print::SummaryInput input;
            input.record = r;
            // A fixed print date, so both summaries differ only in their records.
            input.printDate = QStringLiteral("令和08年12月10日");
            QString text;
            for (const QString &pdf : print::writeSummaryPdfs(input, fx.dir.path(), name))
                text += pdfText(pdf);
            return text;
        };
        const QString text = summaryText(neverShown, "never-shown");
        // Values from several pages must appear in the summary of the never-shown window.
        for (const char *key : {"022", "058", "A10", "147", "219"}) // pages 1, 5, 10, 13, 20
            QVERIFY2(text.contains(stored.value(key)), key);
        // The two summaries must match exactly.
        QCOMPARE(text, summaryText(allShown, "all-shown"));
    }

    // The check sends the user to a field on a page never shown: the page
    // is built with the field's value, shown, and the field has the focus.
    void showFieldBuildsItsPage()
    {
        // Asks the window to show a field on an unbuilt page and checks that the page is built,
        // chosen and filled with the stored value, with the field focused.
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The field's page has not been built before showField is called.
        QVERIFY(!w.findChild<QWidget *>("txtKeireki_39"));
        w.showField(QStringLiteral("txtKeireki_39"));
        // txtKeireki_39 sits on tab 10, whose button becomes checked.
        QCOMPARE(w.currentTab(), 10);
        QVERIFY(child<QPushButton>(w, "SSTab1_tab_10")->isChecked());
        auto *line = child<QLineEdit>(w, "txtKeireki_39");
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("最終行"));
        QVERIFY(line->isVisible());
        // Focus arrives after the page is shown, so the check waits for it.
        QTRY_VERIFY(line->hasFocus());
    }

    // Tab leaves a page's last field for the buttons, whenever the page was
    // built; Shift+Tab comes back.
    void tabFromALatePageReachesTheButtons()
    {
        // The page holding txtKeireki_39 is built only after the window is shown; Tab from its
        // last field must still reach OK, and Shift+Tab must return.
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // fieldOnItsTab shows the tab, which builds the page at this point.
        auto *last = fieldOnItsTab<QLineEdit>(w, "txtKeireki_39");
        QVERIFY(last);
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        QTest::keyClick(last, Qt::Key_Tab);
        auto *ok = child<QPushButton>(w, "Command1");
        // Tab from the page's last field reaches the OK button next.
        QTRY_VERIFY(ok->hasFocus());
        QTest::keyClick(ok, Qt::Key_Backtab);
        QTRY_VERIFY(last->hasFocus());
    }

    // Typing never goes past the limit; shortening a long stored value brings it back.
    void longStoredValueKeepsTypingLimited()
    {
        // The stored zip of seven digits is longer than the field's limit; the window shows it in
        // full but refuses to lengthen it.
        Fixture fx;
        PatientRecord r = storedPatient();
        r.setValue("013", "1234567");
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), r));
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        auto *zip = child<QLineEdit>(w, "txtZip1");
        // The cursor goes to the end, so the key below would append.
        zip->end(false);
        QTest::keyClicks(zip, "8");
        // The extra digit is refused; the seven stored digits stay.
        QCOMPARE(zip->text(), QStringLiteral("1234567"));
        zip->selectAll();
        // Once the text is replaced, typing is cut at the limit: of five digits typed, three
        // remain.
        QTest::keyClicks(zip, "98765");
        QCOMPARE(zip->text(), QStringLiteral("987"));
    }

    // Each save in the open window replaces the previous one's file.
    void twoRenamesLeaveOneFile()
    {
        // Two saves with different given names in one open window must leave only the second file,
        // with oldKey following each save.
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        QStringList saved;
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &key, const QString &) { saved << key; });
        auto *given = child<QLineEdit>(w, "txtNameKanji2");
        given->setText(QStringLiteral("次郎"));
        QVERIFY(w.save());
        given->setText(QStringLiteral("三郎"));
        QVERIFY(w.save());
        const QString last = QStringLiteral("佐藤_三郎_昭和10年5月3日");
        // Each save emits the key it saved under, in order.
        QCOMPARE(saved, (QStringList {QStringLiteral("佐藤_次郎_昭和10年5月3日"), last}));
        QCOMPARE(QDir(fx.path("DB")).entryList(QDir::Files), QStringList {last});
        // oldKey tracks the last saved key, so the next save renames from it.
        QCOMPARE(w.oldKey(), last);
    }

    // A rejected save by OK keeps the window and the typing, with the field in focus.
    void rejectedOkKeepsWindowOpen_data()
    {
        // Each row names the field to change, the value to put in it and the start of the prompt
        // expected on OK.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The changed given name gives a key that the host reports as taken by another bed.
        QTest::newRow("key of another bed")
            << "txtNameKanji2" << QStringLiteral("次郎")
            << QStringLiteral("同じ氏名・生年月日の患者が他のベッドに登録されているため、保存できません。\r"
                              "氏名と生年月日を確認してください。");
        QTest::newRow("slash in the name")
            << "txtNameKanji" << QStringLiteral("佐/藤")
            << QStringLiteral("氏名に「/」は使用できません。\r別の文字に置き換えてから保存してください。");
        QTest::newRow("key separator in the name")
            << "txtNameKanji" << QStringLiteral("田_中")
            << QStringLiteral("氏名に「_」は使用できません。\r別の文字に置き換えてから保存してください。");
        // An emoji has no place in the file's encoding; the message names the field and the line,
        // here the fourth line of the progress notes, txtKeireki_3.
        QTest::newRow("character outside the code page")
            << "txtKeireki_3" << QStringLiteral("😀")
            << QStringLiteral("現在までの経過(4行目)に保存できない文字があります。\r");
    }
    // Sets the row's value, presses OK from the first page and checks that one prompt shows, the
    // window stays with the typing intact, focus goes to the field to fix, and nothing is written.
    void rejectedOkKeepsWindowOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        // The file's bytes before the attempt, to show later that nothing was written.
        const QByteArray before = readBytes(fx.path("DB/" + kKey));
        bool saved = false;
        RecordHost host;
        host.bedEntry = kKey;
        // The host answers whether another bed already uses a key; here only the key with the
        // given name 次郎 is taken.
        host.keyTakenByOtherBed = [](const QString &key) { return key == QStringLiteral("佐藤_次郎_昭和10年5月3日"); };
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // fieldOnItsTab builds and shows the field's page before the value is set.
        fieldOnItsTab<QLineEdit>(w, field)->setText(value);
        // Back on the first page: the check shows the field's own.
        QVERIFY(showTabOf(w, "txtID"));
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(fx.prompter.asked.size(), 1);
        // Only the start is compared, so text after the row's message does not matter.
        QVERIFY2(fx.prompter.asked[0].text.startsWith(message), qPrintable(fx.prompter.asked[0].text));
        QVERIFY(w.isVisible());
        // A taken key sends the focus to the family name rather than to the given name that was
        // changed; every other row focuses its own field.
        const QString focused = field == "txtNameKanji2" ? "txtNameKanji" : field;
        // The window moves to the page of the focused field.
        QCOMPARE(w.currentTab(), recordFieldByObjectName(focused)->tab);
        QTRY_VERIFY(child<QLineEdit>(w, focused)->hasFocus());
        QCOMPARE(text(w, field), value);
        QVERIFY(!saved);
        // oldKey stays as it was, and the stored file keeps its bytes.
        QCOMPARE(w.oldKey(), kKey);
        QCOMPARE(QDir(fx.path("DB")).entryList(QDir::Files), QStringList {kKey});
        QCOMPARE(readBytes(fx.path("DB/" + kKey)), before);
    }

    // The record was read whole; only its photo is gone: the record stays editable.
    void missingPhotoKeepsRecordEditable()
    {
        // A photo path that names no file must not make a record that was read whole read-only.
        Fixture fx;
        PatientRecord r = storedPatient();
        const QString gone = fx.dir.filePath("gone.jpg");
        r.setValue("400", gone);
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), r));
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        QVERIFY(!w.readOnlyMode());
        QVERIFY(child<QPushButton>(w, "Command3")->isEnabled());
        // The status line shows the record's last writer, as after a successful read.
        QCOMPARE(w.statusText(), QStringLiteral("最終更新者 : nurse1(山田)   最終更新時間 : 2026/12/10 09:30:00"));
        // The missing photo is written to the error log.
        QVERIFY(QFileInfo::exists(fx.path("log/error.log"))); // reported, not hidden
        fx.prompter.clear();
        QVERIFY(w.save());
        PatientRecord back;
        QCOMPARE(readPatientRecord(fx.ctx, RecordRef::today(kKey), &back), RecordReadResult::Read);
        // The save keeps the photo path as stored.
        QCOMPARE(back.value("400"), gone);
    }

    void snapshotDayIsReadOnly_data()
    {
        QTest::addColumn<bool>("today");
        QTest::addColumn<int>("authority");
        // The authority column holds the account's authority as an int, cast before use.
        QTest::newRow("snapshot day") << false << 2;
        QTest::newRow("restricted staff today") << true << 1;
    }
    // Opens a stored record either for a snapshot day or for today with the row's account, and
    // checks that it is read-only, readable and unsaved.
    void snapshotDayIsReadOnly()
    {
        QFETCH(bool, today);
        QFETCH(int, authority);
        Fixture fx;
        // The record is written by a full-authority account; the row's account replaces it
        // afterwards.
        fx.ctx.currentAccount.authority = Authority::Full;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        if (!today) {
            // Only the snapshot holds the record: today's folder must not be read.
            QDir().mkpath(fx.path("BackUp/" + kSnapshot));
            QVERIFY(QFile::rename(fx.path("DB/" + kKey), fx.path("BackUp/" + kSnapshot + "/" + kKey)));
        }
        // The viewing account has no display name; the status line must still name the writer, as
        // the check below shows.
        fx.ctx.currentAccount = {QStringLiteral("viewer"), static_cast<Authority>(authority), QString(), QString()};
        bool saved = false;
        RecordHost host;
        host.bedEntry = kKey;
        host.today = today;
        host.snapshotFolder = today ? QString() : kSnapshot;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QVERIFY(w.readOnlyMode());
        // A snapshot's title adds the snapshot day and a note that the record is for viewing only.
        QCOMPARE(w.windowTitle(),
                 today ? QStringLiteral("患者情報") : QStringLiteral("患者情報 － 令和08年12月09日の記録（閲覧のみ）"));
        QCOMPARE(text(w, "txtNameKanji"), QStringLiteral("佐藤"));
        QCOMPARE(w.statusText(), QStringLiteral("最終更新者 : nurse1(山田)   最終更新時間 : 2026/12/10 09:30:00"));
        // OK and Save are disabled; Cancel, Print, Help and the photo button stay enabled.
        QVERIFY(!child<QPushButton>(w, "Command1")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "Command3")->isEnabled());
        for (const char *on : {"endCmd", "Command2", "HelpCmd", "Command4"})
            QVERIFY2(child<QPushButton>(w, on)->isEnabled(), on);
        // Nothing but the last blood pressure can be changed, and every
        // value stays legible: text boxes read-only on the window's grey,
        // not greyed out; lists keep their text colour. The same holds on
        // the pages built only now, when their tabs are first shown.
        QVERIFY(!w.findChild<QWidget *>("txtKetuatu1"));
        for (const RecordField &f : recordFields()) {
            if (!f.hasControl())
                continue;
            // The two last blood pressure fields are the only ones left editable.
            const bool lastBloodPressure = f.control == "txtKetuatu1" || f.control == "txtKetuatu2";
            QWidget *field = fieldOnItsTab<QWidget>(w, f.objectName());
            QVERIFY2(field, qPrintable(f.objectName()));
            if (auto *e = qobject_cast<QLineEdit *>(field)) {
                QVERIFY(e->isEnabled());
                // Line edits stay enabled so their text is not greyed; the ones that cannot change
                // are read-only, with the window's colour as their background.
                QCOMPARE(e->isReadOnly(), !lastBloodPressure);
                QCOMPARE(e->palette().color(QPalette::Base) == w.palette().color(QPalette::Window), !lastBloodPressure);
            } else {
                // Lists are disabled, but their disabled text colour equals the active text colour
                // so values stay legible.
                QCOMPARE(field->isEnabled(), false);
                QCOMPARE(field->palette().color(QPalette::Disabled, QPalette::Text),
                         w.palette().color(QPalette::Active, QPalette::Text));
            }
        }
        QVERIFY(showTabOf(w, "txtID"));
        if (!qEnvironmentVariableIsEmpty("VELTO_SHOTS"))
            w.grab().save(qEnvironmentVariable("VELTO_SHOTS") + "/record-read-only.png");
        // Enter in the editable blood pressure field must not save a read-only record.
        QTest::keyClick(fieldOnItsTab<QLineEdit>(w, "txtKetuatu1"), Qt::Key_Return);
        QVERIFY(!saved);
        QVERIFY(fx.prompter.asked.isEmpty());
        // Today the stored file remains in DB; for a snapshot it was moved out, so DB holds none.
        QCOMPARE(QDir(fx.path("DB")).entryList(QDir::Files).size(), today ? 1 : 0);
    }

    void failedLoadBlocksSaving()
    {
        // Inserts a line too short to hold a key before the sex line, so the read stops there:
        // fields before it load, fields after do not, and saving is blocked.
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        QFile f(fx.path("DB/" + kKey));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Cut after the given name: a short line stops the read there.
        const int cut = bytes.indexOf("005:");
        bytes = bytes.left(cut) + "05\r\n" + bytes.mid(cut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        bool saved = false;
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        // Fields before the short line were read.
        QCOMPARE(text(w, "txtNameKanji"), QStringLiteral("佐藤")); // read before the fault
        // The sex line comes after the short line and was never read.
        QCOMPARE(text(w, "cmbSeibetu"), QString());                // never read
        QVERIFY(w.readOnlyMode());
        QVERIFY(!child<QPushButton>(w, "Command3")->isEnabled());
        QCOMPARE(w.statusText(), QStringLiteral("患者情報を最後まで読み込めなかったため、保存できません。"));
        // Loading reported one error through the prompter.
        QCOMPARE(fx.prompter.asked.size(), 1); // the error report

        // An attempt to save shows the status message as a prompt and changes nothing; the file
        // still holds the broken bytes.
        w.saveAndClose();
        QVERIFY(!saved);
        QCOMPARE(fx.prompter.asked.last().text,
                 QStringLiteral("患者情報を最後まで読み込めなかったため、保存できません。"));
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), bytes);
    }

    // One undecodable byte must not blank the record on screen (nor on the
    // summary printed from it): every other line shows, the window is
    // read-only with the line named, Print stays. Empty lines after a whole
    // record are no fault at all.
    void damagedRecordShowsWhatDecodes_data()
    {
        // The bad line replaces the "005" line; an empty value leaves every line as is. The tail
        // is appended after the last line.
        QTest::addColumn<QByteArray>("badLine"); // replaces the line of "005"; empty: none
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("status");
        // A byte of 0xFF cannot be decoded; the status names the line's number, filled in below.
        QTest::newRow("0xFF in a line") << QByteArray("005:\xff") << QByteArray()
                                        << QStringLiteral("患者情報の%1行目を読み取れなかったため、保存できません。");
        // Two empty lines after a whole record are not a fault: the window stays editable and the
        // status shows the writer.
        QTest::newRow("empty lines after the record")
            << QByteArray() << QByteArray("\r\n\r\n")
            << QStringLiteral("最終更新者 : nurse1(山田)   最終更新時間 : 2026/12/10 09:30:00");
    }
    // Damages one line of a stored record, or adds empty lines after it, and checks what the
    // window shows, what print receives and whether saving is allowed.
    void damagedRecordShowsWhatDecodes()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QByteArray, tail);
        QFETCH(QString, status);
        Fixture fx;
        const QString file = fx.path("DB/" + kKey);
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        QList<QByteArray> lines = readBytes(file).split('\n');
        // One-based number of the replaced line, as the status message counts lines; zero when no
        // line is replaced.
        int lineNo = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (!badLine.isEmpty() && lines[i].startsWith("005:")) {
                // The '\r' keeps the CRLF ending after the split on '\n', so only the line's
                // content changes.
                lines[i] = badLine + '\r';
                lineNo = i + 1;
            }
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n') + tail);
        f.close();
        // The damaged bytes on disk, to show later that a refused save leaves them unchanged.
        const QByteArray onDisk = readBytes(file);

        bool saved = false;
        PatientRecord printed;
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        // The record handed to print is captured while the window exists.
        QObject::connect(&w, &PatientRecordDialog::printRequested, [&] { printed = w.record(); });
        const bool damaged = !badLine.isEmpty();
        if (damaged && !qEnvironmentVariableIsEmpty("VELTO_SHOTS")) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(qEnvironmentVariable("VELTO_SHOTS") + "/record-damaged.png");
        }
        QCOMPARE(w.statusText(), damaged ? status.arg(lineNo) : status);
        QCOMPARE(text(w, "txtNameKanji"), QStringLiteral("佐藤")); // before the bad line
        // The replaced sex line stays empty in a damaged record; without damage the stored sex
        // shows.
        QCOMPARE(text(w, "cmbSeibetu"), damaged ? QString() : QStringLiteral("男"));
        // Lines after the bad line are still read, unlike a short line in failedLoadBlocksSaving,
        // which stops the read.
        QCOMPARE(w.record().value("A10"), QStringLiteral("最終行")); // the last line
        QCOMPARE(w.record().value("058"), QStringLiteral("結核"));
        QCOMPARE(w.readOnlyMode(), damaged);
        QCOMPARE(child<QPushButton>(w, "Command3")->isEnabled(), !damaged);
        // Print stays available even when saving is blocked, and the printed record holds the
        // lines that decoded.
        QVERIFY(child<QPushButton>(w, "Command2")->isEnabled());
        child<QPushButton>(w, "Command2")->click();
        QCOMPARE(printed.value("A10"), QStringLiteral("最終行"));
        QCOMPARE(printed.value("003"), QStringLiteral("佐藤"));
        // Neither opening nor printing prompted.
        QVERIFY(fx.prompter.asked.isEmpty());

        if (damaged) {
            w.saveAndClose();
            QVERIFY(!saved);
            // The refused save repeats the status message as its single prompt.
            QCOMPARE(fx.prompter.texts(), QStringList {status.arg(lineNo)});
            QCOMPARE(readBytes(file), onDisk);
        } else {
            QVERIFY(w.save());
            QVERIFY(saved);
        }
    }

    // In a data folder shared by the group the record points at the
    // folder's own copy of the picture, which every account can open.
    void photoChoice_data()
    {
        // Runs once with the account's own data folder and once with a folder store shared by the
        // group.
        QTest::addColumn<bool>("shared");
        QTest::newRow("the account's own folder") << false;
        QTest::newRow("a folder shared by the group") << true;
    }
    // Applies a real picture, a file that is not a picture and a cancelled choice in turn,
    // checking the stored path, the buttons and the photo area after each.
    void photoChoice()
    {
        QFETCH(bool, shared);
        Fixture fx;
        if (shared) {
            // Replaces the fixture's store with a FolderStore on the same folder that uses
            // SharedWardSettings, and points the context at it.
            fx.store = std::make_unique<FolderStore>(fx.ctx.appDir, QString(),
                                                     std::make_unique<SharedWardSettings>(fx.ctx.appDir, 1000));
            fx.ctx.store = fx.store.get();
        }
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString picture = fx.dir.filePath("face.png");
        // A small blue image saved as a PNG gives a file that loads as a picture.
        QImage img(40, 80, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(picture));
        const QString notPicture = fx.dir.filePath("note.jpg");
        // A file named .jpg that holds text, which must fail to load as a picture.
        QFile t(notPicture);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("not a picture");
        t.close();

        // applyPhotoChoice takes the path the file dialog would return.
        w.applyPhotoChoice(picture);
        const QString kept = w.record().value("400");
        if (shared) {
            // With a shared store, the record points at a copy in DB/photos with the same bytes as
            // the chosen file; otherwise it points at the chosen file.
            QCOMPARE(QFileInfo(kept).absolutePath(), fx.path("DB/photos"));
            QCOMPARE(readBytes(kept), readBytes(picture));
        } else {
            QCOMPARE(kept, picture);
        }
        QVERIFY(fx.prompter.texts().isEmpty());
        // With a photo shown, the choose button hides and Command5 shows, and the photo label
        // holds a pixmap.
        QVERIFY(!child<QPushButton>(w, "Command4")->isVisible());
        QVERIFY(child<QPushButton>(w, "Command5")->isVisible());
        QVERIFY(!child<QLabel>(w, "Image1")->pixmap().isNull());

        w.applyPhotoChoice(notPicture);
        QCOMPARE(fx.prompter.texts(), QStringList {QStringLiteral("正しいピクチャーを選択してください！")});
        // A file that is not a picture is reported but its path is still stored; Command5 stays
        // visible.
        QCOMPARE(w.record().value("400"), notPicture); // the path is kept, the area is not
        QVERIFY(child<QPushButton>(w, "Command5")->isVisible());

        // An empty path is a cancelled dialog: the choose button returns, Command5 hides, and the
        // stored path stays.
        w.applyPhotoChoice(QString()); // cancelled
        QVERIFY(child<QPushButton>(w, "Command4")->isVisible());
        QVERIFY(!child<QPushButton>(w, "Command5")->isVisible());
        QCOMPARE(w.record().value("400"), notPicture);
    }

    // A FIFO named as the photo must be refused, not waited on. Should the
    // window open it after all, a writer comes after three seconds so the test
    // fails instead of hanging.
    void fifoPhotoNeverBlocks_data()
    {
        // The FIFO is either chosen through applyPhotoChoice or already stored as the record's
        // photo path.
        QTest::addColumn<bool>("stored");
        QTest::newRow("chosen in the dialog") << false;
        QTest::newRow("stored in the record") << true;
    }
    // Names a FIFO as the photo and checks that neither a choice nor a load waits on it.
    void fifoPhotoNeverBlocks()
    {
        QFETCH(bool, stored);
        Fixture fx;
        const QString fifo = fx.dir.filePath("face.jpg");
        // A FIFO opened for reading blocks until a writer opens it; mode 0600 limits it to the
        // test's user.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Tells the rescuer thread to stop once the window is done.
        std::atomic<bool> done {false};
        // Every 50 ms the thread checks whether to stop; from the 61st round on, about three
        // seconds in, it tries to open the FIFO for writing.
        std::thread rescuer([&] {
            for (int i = 0; i < 100 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (i < 60)
                    continue;
                // A non-blocking open for writing succeeds only while a reader has the FIFO open,
                // so it succeeds only if the window is waiting on it, and that open releases the
                // window.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    // One successful open is enough to release a waiting reader.
                    return;
                }
            }
        });
        // Times the window's construction and the photo choice.
        QElapsedTimer clock;
        clock.start();
        RecordHost host;
        if (stored) {
            PatientRecord r = storedPatient();
            r.setValue("400", fifo);
            QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), r));
            host.bedEntry = kKey;
        }
        PatientRecordDialog w(fx.ctx, host);
        if (!stored)
            w.applyPhotoChoice(fifo);
        const qint64 took = clock.elapsed();
        // The thread is stopped and joined before the checks, so a failing check never leaves it
        // running.
        done = true;
        rescuer.join();
        // Two seconds is below the three the rescuer waits, so a window that waited on the FIFO
        // fails here even after the rescuer releases it.
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        // The FIFO gives no picture, but its path stays in the record and the record stays
        // editable.
        QVERIFY(child<QLabel>(w, "Image1")->pixmap().isNull());
        QCOMPARE(w.record().value("400"), fifo);
        QVERIFY(!w.readOnlyMode());
        if (!stored)
            QCOMPARE(fx.prompter.texts(), QStringList {QStringLiteral("正しいピクチャーを選択してください！")});
    }

    // The photo dialog lists the file types with their own texts, each once.
    void photoDialogTexts()
    {
        // Opens the photo dialog, reads its title and name filters once it is shown, and rejects
        // it.
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString title;
        QStringList filters;
        // A zero-delay timer fires inside the modal dialog's own event loop, after the dialog has
        // become the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Without a file dialog, title and filters stay empty and the comparisons below fail.
            if (!d)
                return;
            title = d->windowTitle();
            filters = d->nameFilters();
            d->reject();
        });
        // click() returns only after the dialog has been rejected by the timer.
        child<QPushButton>(w, "Command4")->click();
        QCOMPARE(title, QStringLiteral("顔写真設定"));
        QCOMPARE(filters, (QStringList {QStringLiteral("JPEG イメージ(*.jpg)"), QStringLiteral("ビットマップ(*.bmp)"),
                                        QStringLiteral("GIF イメージ(*.gif)"), QStringLiteral("アイコン(*.ico)"),
                                        QStringLiteral("すべてのファイル(*.*)")}));
        // After the cancel the choose button is still shown.
        QVERIFY(child<QPushButton>(w, "Command4")->isVisible()); // cancelled
    }

    // A line's limit shows as the user reaches it, and what goes past it,
    // typed or pasted, is told in the status line, never dropped silently.
    void limitShownAndCutTold()
    {
        // Types and pastes past the 28-character limit of a diagnosis line and checks the
        // count-down, the notice about the cut and the status after a save.
        Fixture fx;
        QVERIFY(writePatientRecord(fx.ctx, RecordRef::today(kKey), storedPatient()));
        RecordHost host;
        host.bedEntry = kKey;
        PatientRecordDialog w(fx.ctx, host);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *status = child<QStatusBar>(w, "sbStatusBar");
        auto *line = fieldOnItsTab<QLineEdit>(w, "txtShindan_0");
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        // 22 characters leave six, and no count shows.
        type(line, QString(22, QChar(0x3042)));
        QCOMPARE(status->currentMessage(), QString());
        type(line, QStringLiteral("い"));
        // The 23rd character leaves five and the count appears.
        QCOMPARE(status->currentMessage(), QStringLiteral("残り5文字"));
        type(line, QStringLiteral("うえおかき"));
        // Five more reach 28, so zero remain.
        QCOMPARE(status->currentMessage(), QStringLiteral("残り0文字"));
        // One more character is refused, and the status tells that text past 28 was not entered.
        type(line, QStringLiteral("く"));
        QCOMPARE(line->text(), QString(22, QChar(0x3042)) + QStringLiteral("いうえおかき"));
        QCOMPARE(status->currentMessage(), QStringLiteral("28文字を超えた部分は入力されませんでした。"));

        // 40 characters pasted into an empty line of 28.
        const QString pasted = QStringLiteral("0123456789").repeated(4);
        // Forty digits on the clipboard for an empty 28-character line.
        QGuiApplication::clipboard()->setText(pasted);
        auto *next = child<QLineEdit>(w, "txtShindan_1");
        next->setFocus();
        QTRY_VERIFY(next->hasFocus());
        // Moving to the next line clears the notice for the line left.
        QCOMPARE(status->currentMessage(), QString()); // told of the line left, with it
        QTest::keyClick(next, Qt::Key_V, Qt::ControlModifier);
        // The paste keeps the first 28 characters and tells of the cut.
        QCOMPARE(next->text(), pasted.left(28));
        QCOMPARE(status->currentMessage(), QStringLiteral("28文字を超えた部分は入力されませんでした。"));
        if (!qEnvironmentVariableIsEmpty("VELTO_SHOTS"))
            w.grab().save(qEnvironmentVariable("VELTO_SHOTS") + "/record-cut-told.png");
        QVERIFY(w.save());
        PatientRecord back = w.record();
        // The pasted line is txtShindan_1, stored at key "023".
        QCOMPARE(back.value("023"), pasted.left(28));
        // After the save, the notice gives way to the status line showing who saved last.
        QCOMPARE(status->currentMessage(), QString()); // who saved it shows again
        QVERIFY(w.statusText().startsWith(QStringLiteral("最終更新者")));
    }

    // Down and Up go from line to line of a note as Tab and Shift+Tab do,
    // the two-column notes included, and on past the note's ends.
    void arrowsMoveAmongTheLines_data()
    {
        // Each row gives the starting line, the arrow key pressed and the line expected, or <tab>
        // and <backtab> for wherever Tab or Shift+Tab would go from the start.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("down") << "txtShindan_0" << int(Qt::Key_Down) << "txtShindan_1";
        QTest::newRow("up") << "txtShindan_2" << int(Qt::Key_Up) << "txtShindan_1";
        QTest::newRow("down into the second column") << "txtNaifukuyaku_8" << int(Qt::Key_Down) << "txtNaifukuyaku_9";
        QTest::newRow("up into the first column") << "txtNaifukuyaku_9" << int(Qt::Key_Up) << "txtNaifukuyaku_8";
        // txtShindan_2 is the last line of its note, so Down goes on like Tab; txtShindan_0 is the
        // first, so Up goes back like Shift+Tab.
        QTest::newRow("down past the last line, as Tab") << "txtShindan_2" << int(Qt::Key_Down) << "<tab>";
        QTest::newRow("up past the first line, as Shift+Tab") << "txtShindan_0" << int(Qt::Key_Up) << "<backtab>";
    }
    // Checks where an arrow key in a note line sends the focus.
    void arrowsMoveAmongTheLines()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Fixture fx;
        PatientRecordDialog w(fx.ctx, RecordHost {});
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *start = fieldOnItsTab<QLineEdit>(w, from);
        QWidget *expected = nullptr;
        // For the note's ends the expected widget is found by pressing Tab or Shift+Tab once,
        // since the row names no widget.
        if (to.startsWith('<')) {
            // Where Tab or Shift+Tab goes from there.
            start->setFocus();
            QTRY_VERIFY(start->hasFocus());
            QTest::keyClick(start, Qt::Key_Tab, to == "<tab>" ? Qt::NoModifier : Qt::ShiftModifier);
            expected = QApplication::focusWidget();
            // Tab must have moved the focus, or the comparison below would pass without the arrow
            // moving anything.
            QVERIFY(expected && expected != start);
        } else {
            expected = child<QLineEdit>(w, to);
        }
        // Focus goes back to the start before the arrow is pressed.
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QTest::keyClick(start, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Escape in a field does what the Cancel button does.
    void cancelWritesNothing_data()
    {
        // The window is closed either by Return on the Cancel button or by Escape in a field.
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape in a field") << true;
    }
    // Cancels a window that has unsaved typing and checks that it closes as rejected, writes
    // nothing and clears oldKey.
    void cancelWritesNothing()
    {
        QFETCH(bool, escape);
        Fixture fx;
        bool saved = false;
        RecordHost host;
        host.bedEntry = kKey; // a bed entry without a file opens empty
        PatientRecordDialog w(fx.ctx, host);
        QObject::connect(&w, &PatientRecordDialog::saved, [&](const QString &, const QString &) { saved = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The bed entry alone gives the window its old key, even without a file.
        QCOMPARE(w.oldKey(), kKey);
        auto *name = child<QLineEdit>(w, "txtNameKanji");
        name->setText(QStringLiteral("佐藤"));
        if (escape) {
            name->setFocus();
            // Escape in a field acts as the Cancel button does.
            QTest::keyClick(name, Qt::Key_Escape);
        } else {
            auto *cancel = child<QPushButton>(w, "endCmd");
            cancel->setFocus();
            // Return on the focused Cancel button presses it, rather than the default Save button.
            QTest::keyClick(cancel, Qt::Key_Return);
        }
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        // After a cancel the window no longer holds the bed's key.
        QCOMPARE(w.oldKey(), QString());
        QVERIFY(!saved);
        // No record file was written by either way of closing.
        QVERIFY(QDir(fx.path("DB")).entryList(QDir::Files).isEmpty());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every slot; the moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TstRecordWindow)
#include "tst_recordwindow.moc"
