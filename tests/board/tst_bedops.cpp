/*
 * Tests the board's bed and room edits: moveBed, canStartBedMove, setRoomNumber and setRoomColour
 * on a BoardModel, each test function given a fresh TestContext by init(). Each edit is checked in
 * memory and also on disk through layoutSaved and loadWardLayout. An edit that is applied is
 * written to the layout file in DB at once, a refused one writes nothing, and one the save cannot
 * take is rolled back on the board. Lambdas stand for the room number and colour dialogs;
 * returning nullopt means Cancel. Authority 2 is full and 1 restricted, and a shownDay other than
 * 0 means a snapshot is on the board.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "board/bedops.h"
#include "board/boardmodel.h"
#include "board/wardlayout.h"
#include "support/patients.h"
#include "support/testcontext.h"

using namespace velto;
using velto::test::TestContext;

namespace {
using test::Sato;
using test::Suzuki;
// The longest room number the dialog takes, untrimmed.
const QString Typed20 = QStringLiteral(" ２０字の部屋番号ﾍﾔ12345678 ");
} // namespace

class TestBedOps : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> tc;
    // True only if the call under test wrote the beds file, since init starts every row with a new
    // folder tree.
    bool layoutSaved() const { return QFile::exists(tc->path(QStringLiteral("DB/") + layoutfile::Beds)); }

private slots:
    // Qt runs this before each test function and each data row, so every row starts with full
    // authority, a fixed today and no layout file.
    void init()
    {
        tc = std::make_unique<TestContext>();
        tc->makeFolders();
        tc->ctx.currentAccount.authority = Authority::Full;
        tc->ctx.todayEraDate = QStringLiteral("令和08年12月10日");
    }

    void bedMove_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<int>("dateIndex");
        QTest::addColumn<QString>("targetEntry");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("sourceAfter");
        QTest::addColumn<QString>("targetAfter");
        // Sato moves from bed 5 to the free bed 100, leaving 5 empty.
        QTest::newRow("to a free bed") << 2 << 0 << QString() << 100 << QString() << Sato;
        // Suzuki on the target comes back to bed 5 in exchange.
        QTest::newRow("onto an occupied bed exchanges") << 2 << 0 << Suzuki << 100 << Suzuki << Sato;
        // A drop on the same bed changes nothing, returns false and writes nothing.
        QTest::newRow("same bed") << 2 << 0 << QString() << 5 << Sato << Sato;
        QTest::newRow("restricted") << 1 << 0 << QString() << 100 << Sato << QString();
        // shownDay 1 is a snapshot, so the move is refused.
        QTest::newRow("snapshot") << 2 << 1 << QString() << 100 << Sato << QString();
        // 240 is not a bed (isBed is false), so the move is refused.
        QTest::newRow("outside the board") << 2 << 0 << QString() << 240 << Sato << QString();
    }
    void bedMove()
    {
        QFETCH(int, authority);
        QFETCH(int, dateIndex);
        QFETCH(QString, targetEntry);
        QFETCH(int, target);
        QFETCH(QString, sourceAfter);
        QFETCH(QString, targetAfter);
        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        BoardModel m;
        m.status().shownDay = dateIndex;
        m.setBedEntry(5, Sato);
        // With target 5 this would overwrite Sato on the source.
        if (target != 5)
            m.setBedEntry(target, targetEntry);

        // moveBed returns true exactly when bed 5 no longer holds Sato.
        QCOMPARE(moveBed(tc->ctx, m, 5, target), sourceAfter != Sato);
        QCOMPARE(m.bedEntry(5), sourceAfter);
        // The caption must follow the entry, so a move updates both.
        QCOMPARE(m.bedCaption(5), BoardModel::captionOf(sourceAfter));
        // Bed 240 has no entry to read.
        if (BoardModel::isBed(target)) {
            QCOMPARE(m.bedEntry(target), targetAfter);
            QCOMPARE(m.bedCaption(target), BoardModel::captionOf(targetAfter));
        }
        // No row shows a dialog, refused or not.
        QVERIFY(tc->prompter.asked.isEmpty());
        // A move is written at once; a refused or empty drop writes nothing.
        QCOMPARE(layoutSaved(), sourceAfter != Sato);
        if (layoutSaved()) {
            BoardModel back;
            // Reading the files back shows that the saved layout matches the board.
            QVERIFY(loadWardLayout(tc->ctx, back, QString()));
            QCOMPARE(back.bedEntry(5), sourceAfter);
            QCOMPARE(back.bedEntry(target), targetAfter);
        }
    }

    void canStartBedMove_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<int>("dateIndex");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("can");
        // Only an occupied bed, full authority and today's board allow a drag to start.
        QTest::newRow("occupied") << 2 << 0 << Sato << true;
        QTest::newRow("free") << 2 << 0 << QString() << false;
        QTest::newRow("restricted") << 1 << 0 << Sato << false;
        // Any snapshot index refuses, not only 1.
        QTest::newRow("snapshot") << 2 << 3 << Sato << false;
    }
    void canStartBedMove()
    {
        QFETCH(int, authority);
        QFETCH(int, dateIndex);
        QFETCH(QString, entry);
        QFETCH(bool, can);
        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        BoardModel m;
        m.status().shownDay = dateIndex;
        m.setBedEntry(9, entry);
        QCOMPARE(velto::canStartBedMove(tc->ctx, m, 9), can);
    }

    // Room number and room colour of bed 239's room (29): which origins
    // ask, what the dialog starts with, and whether the change is kept.
    void roomSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("authority");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("offered"); // what the dialog starts with
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("saved");
        // The three origins are passed to the edit functions as ints through the data table.
        const int popup = int(BoardOrigin::PopupMenu);
        const int menuBar = int(BoardOrigin::MenuBar);
        const int toolbar = int(BoardOrigin::Toolbar);
        const QString old = QStringLiteral("301");
        // The dialog lambda turns the colour it is offered into text, so the expected offer is the
        // initial colour in decimal.
        const QString grey = QString::number(BoardModel::InitialRoomColour);
        QTest::newRow("number, popup, OK") << "number" << popup << 2 << true << true << old << true << true;
        // Cancel leaves the number, yet the layout is still written.
        QTest::newRow("number, popup, Cancel still saves")
            << "number" << popup << 2 << false << true << old << false << true;
        QTest::newRow("number, popup, restricted")
            << "number" << popup << 1 << true << false << QString() << false << false;
        QTest::newRow("number, menu bar, OK") << "number" << menuBar << 2 << true << true << old << true << true;
        QTest::newRow("number, toolbar, OK") << "number" << toolbar << 2 << true << true << old << true << true;
        // From the menu bar a restricted account still sees the dialog, starting empty, but
        // nothing is kept or written.
        QTest::newRow("number, menu bar, restricted starts empty")
            << "number" << menuBar << 1 << false << true << QString() << false << false;
        QTest::newRow("colour, popup, OK") << "colour" << popup << 2 << true << true << grey << true << true;
        QTest::newRow("colour, toolbar, OK") << "colour" << toolbar << 2 << true << true << grey << true << true;
        QTest::newRow("colour, menu bar, OK") << "colour" << menuBar << 2 << true << true << grey << true << true;
        // Cancel keeps the colour and the layout is still written.
        QTest::newRow("colour, popup, Cancel keeps the colour")
            << "colour" << popup << 2 << false << true << grey << false << true;
        QTest::newRow("colour, popup, restricted")
            << "colour" << popup << 1 << true << false << QString() << false << false;
        QTest::newRow("colour, toolbar, restricted")
            << "colour" << toolbar << 1 << true << false << QString() << false << false;
        // The menu bar item relies on being disabled: asked, but not kept.
        QTest::newRow("colour, menu bar, restricted is not kept")
            << "colour" << menuBar << 1 << true << true << grey << false << false;
    }
    void roomSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, origin);
        QFETCH(int, authority);
        QFETCH(bool, ok);
        QFETCH(bool, asked);
        QFETCH(QString, offered);
        QFETCH(bool, changed);
        QFETCH(bool, saved);
        const QString typed = Typed20;
        // The typed text, spaces included, is exactly the longest allowed and is expected stored
        // as typed.
        QCOMPARE(typed.size(), BoardModel::RoomNumberMaxLength);
        const int orange = BoardModel::storedColour(255, 128, 0);
        // storedColour puts red in the low byte and blue in the high one: red 255, green 128, blue
        // 0 gives 0x0080FF.
        QCOMPARE(orange, 0x0080FF);
        tc->ctx.currentAccount.authority = static_cast<Authority>(authority);
        BoardModel m;
        m.setRoomNumber(29, QStringLiteral("301"));
        const int bed = 239; // room 29

        // Whether the dialog lambda was called, and with what start value, as text.
        bool shown = false;
        QString shownText;
        if (setting == "number") {
            setRoomNumber(tc->ctx, m, bed, BoardOrigin(origin), [&](const QString &start) {
                shown = true;
                shownText = start;
                // OK returns the typed number; Cancel returns nullopt.
                return ok ? std::optional<QString>(typed) : std::nullopt;
            });
        } else {
            setRoomColour(tc->ctx, m, bed, BoardOrigin(origin), [&](int current) {
                shown = true;
                shownText = QString::number(current);
                return ok ? std::optional<int>(orange) : std::nullopt;
            });
        }
        QCOMPARE(shown, asked);
        QCOMPARE(shownText, offered);
        // The setting under change takes the new value only if it was kept; the other keeps its
        // starting value.
        const QString numberAfter = setting == "number" && changed ? typed : QStringLiteral("301");
        const int colourAfter = setting == "colour" && changed ? orange : BoardModel::InitialRoomColour;
        QCOMPARE(m.roomNumber(29), numberAfter);
        QCOMPARE(m.roomColour(29), colourAfter);
        // Other rooms stay as they were.
        QCOMPARE(m.roomNumber(28), QString());
        QCOMPARE(m.roomColour(28), BoardModel::InitialRoomColour);
        // The layout is written even on Cancel, but never for a refused change.
        QCOMPARE(layoutSaved(), saved);
        if (saved) {
            BoardModel back;
            QVERIFY(loadWardLayout(tc->ctx, back, QString()));
            QCOMPARE(back.roomNumber(29), numberAfter);
            QCOMPARE(back.roomColour(29), colourAfter);
        }
    }

    // An empty result from the dialog clears the number and counts as a change.
    void emptyRoomNumberClears()
    {
        BoardModel m;
        m.setRoomNumber(0, QStringLiteral("101"));
        QVERIFY(setRoomNumber(tc->ctx, m, 0, BoardOrigin::MenuBar,
                              [](const QString &) { return std::optional<QString>(QString()); }));
        QCOMPARE(m.roomNumber(0), QString());
    }

    // A change the files did not take is not kept on the board: it would
    // look saved and be lost at the next start.
    void unsavedChangeIsRolledBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dbMissing");
        // A character the layout file cannot hold fails the save even with DB in place.
        QTest::newRow("room number the files cannot hold") << "number Café" << false;
        QTest::newRow("room number, save fails") << "number 302" << true;
        QTest::newRow("room colour, save fails") << "colour" << true;
        QTest::newRow("bed move, save fails") << "move" << true;
    }
    void unsavedChangeIsRolledBack()
    {
        QFETCH(QString, change);
        QFETCH(bool, dbMissing);
        BoardModel m;
        m.setBedEntry(5, Sato);
        m.setRoomNumber(0, QStringLiteral("301"));
        // A first save gives a baseline on disk for the edits to fail against.
        QCOMPARE(saveWardLayout(tc->ctx, m), LayoutSaveResult::Saved);
        if (dbMissing)
            QVERIFY(QDir(tc->path(QStringLiteral("DB"))).removeRecursively());
        if (change.startsWith(QLatin1String("number"))) {
            // Strips "number " and keeps the room number to type.
            const QString typed = change.mid(7);
            QVERIFY(!setRoomNumber(tc->ctx, m, 5, BoardOrigin::MenuBar,
                                   [&](const QString &) { return std::optional<QString>(typed); }));
        } else if (change == QLatin1String("colour")) {
            QVERIFY(!setRoomColour(tc->ctx, m, 5, BoardOrigin::MenuBar, [](int) { return std::optional<int>(255); }));
        } else {
            // A move onto the free bed 6, which the failed save must undo.
            QVERIFY(!moveBed(tc->ctx, m, 5, 6));
        }
        // Every value on the board is as it was before the failed edit.
        QCOMPARE(m.roomNumber(0), QStringLiteral("301"));
        QCOMPARE(m.roomColour(0), BoardModel::InitialRoomColour);
        QCOMPARE(m.bedEntry(5), Sato);
        QCOMPARE(m.bedEntry(6), QString());
        // Exactly one message, giving the reason the change was not kept.
        QCOMPARE(tc->prompter.asked.size(), 1); // the reason, once
    }

    // A snapshot on the board: nothing may be written over today's layout,
    // whichever way the change was chosen.
    void snapshotWritesNothing()
    {
        // Full authority from init, but shownDay 1 means a snapshot.
        BoardModel m;
        m.status().shownDay = 1;
        // Both edits are tried from each origin, since the origins differ in what they allow.
        for (BoardOrigin origin : {BoardOrigin::PopupMenu, BoardOrigin::MenuBar, BoardOrigin::Toolbar}) {
            setRoomColour(tc->ctx, m, 0, origin, [](int) { return std::optional<int>(0); });
            setRoomNumber(tc->ctx, m, 0, origin,
                          [](const QString &) { return std::optional<QString>(QStringLiteral("1")); });
        }
        // No layout file appeared for any origin.
        QVERIFY(!layoutSaved());
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestBedOps)
#include "tst_bedops.moc"
