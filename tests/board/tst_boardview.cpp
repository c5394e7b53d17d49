// How the board shows the ward at any size: the text grows with the window
// and is legible from across the room when maximised, room numbers contrast
// with their room, and hidden names show nothing personal.
#include <QFontMetrics>
#include <QtTest>

#include "board/bedneighbour.h"
#include "board/boardmodel.h"
#include "board/boardview.h"
#include "board/patientfind.h"
#include "core/history.h"

using namespace velto;

Q_DECLARE_METATYPE(velto::BedStep)

namespace {

// The beds as the board draws them: 6 rooms a row, 5 rows, each room its
// number line and 4 rows of 2 beds; a hidden bed has no rectangle.
QList<QRect> boardBeds(int hidden = -1)
{
    QList<QRect> beds;
    const int roomW = 120, roomH = 120, label = 20, bedW = 54, bedH = 22, pad = 4, space = 2;
    for (int bed = 0; bed < BoardModel::BedCount; ++bed) {
        const int room = bed / BoardModel::BedsPerRoom, k = bed % BoardModel::BedsPerRoom;
        const int x = 6 + (room % BoardModel::RoomColumns) * (roomW + 6) + pad + (k % 2) * (bedW + space);
        const int y = 6 + (room / BoardModel::RoomColumns) * (roomH + 6) + label + (k / 2) * (bedH + space);
        beds << (bed == hidden ? QRect() : QRect(x, y, bedW, bedH));
    }
    return beds;
}

} // namespace

class TestBoardView : public QObject {
    Q_OBJECT

private slots:
    // Rooms' areas of windows a ward has: the text grows with them, never
    // below the smallest legible size, and a maximised 1920×1080 board (its
    // rooms' area after the title, menu, toolbar and date rows) shows names
    // at least 24 px high.
    void textGrowsWithTheBoard_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        QTest::newRow("smallest board") << QSize(660, 450) << MinimumBoardFontPixels << MinimumBoardFontPixels;
        QTest::newRow("1280x800 window") << QSize(1280, 690) << 16 << 22;
        QTest::newRow("maximised on 1920x1080") << QSize(1920, 940) << 24 << 30;
        QTest::newRow("wall, full screen 1920x1080") << QSize(1920, 1080) << 28 << 34;
        QTest::newRow("wall, 3840x2160") << QSize(3840, 2160) << 56 << 70;
        QTest::newRow("very wide, low: the height decides") << QSize(3840, 500) << 12 << 13;
        QTest::newRow("very tall, narrow: the width decides") << QSize(700, 2000) << 12 << 22;
    }
    void textGrowsWithTheBoard()
    {
        QFETCH(QSize, area);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        const BoardMetrics m = boardMetrics(area);
        QVERIFY2(m.fontPixels >= atLeast && m.fontPixels <= atMost, qPrintable(QString::number(m.fontPixels)));
        // What the metrics promise fits the room's share of the area.
        const int rows = BoardModel::RoomCount / BoardModel::RoomColumns;
        const int roomHeight = (area.height() - (rows + 1) * m.roomSpacing) / rows;
        if (m.fontPixels > MinimumBoardFontPixels)
            QVERIFY(m.labelHeight + 2 * m.padding + 4 * int(m.fontPixels * 1.3) + 3 * m.bedSpacing <= roomHeight);
    }

    void roomNumberContrasts_data()
    {
        QTest::addColumn<QColor>("room");
        QTest::addColumn<QColor>("number");
        QTest::newRow("first start's light grey") << QColor(0xe0, 0xe0, 0xe0) << QColor(Qt::black);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
        QTest::newRow("navy") << QColor(0, 0, 0x80) << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark red") << QColor(0x8b, 0, 0) << QColor(Qt::white);
        // Pure blue is dark to the eye though its value is high.
        QTest::newRow("blue") << QColor(Qt::blue) << QColor(Qt::white);
        QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black);
    }
    void roomNumberContrasts()
    {
        QFETCH(QColor, room);
        QFETCH(QColor, number);
        QCOMPARE(roomNumberColour(room), number);
    }

    void pastDayRoomsAreMuted()
    {
        const QColor vivid(0xff, 0x40, 0x40);
        const QColor muted = mutedRoomColour(vivid);
        QVERIFY(muted.hsvSaturation() < vivid.hsvSaturation() / 2);
        QVERIFY(muted != mutedRoomColour(QColor(0x40, 0x40, 0xff))); // rooms still differ
    }

    void hiddenNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two characters") << "佐藤_一郎_昭和10年5月3日"
                                        << "佐○○";
        QTest::newRow("three characters") << "佐々木_花子_昭和10年5月3日"
                                          << "佐○○";
        QTest::newRow("one character") << "林_一郎_昭和10年5月3日"
                                       << "林○○";
        QTest::newRow("a character beyond the BMP")
            << QString::fromUtf8("\xF0\xA0\xAE\xB7田_一郎_昭和10年5月3日") << QString::fromUtf8("\xF0\xA0\xAE\xB7○○");
        QTest::newRow("a free bed stays empty") << ""
                                                << "";
    }
    void hiddenNames()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        BoardModel model;
        model.setBedEntry(7, entry);
        QCOMPARE(shownBedCaption(model, 7, true), shown);
        QCOMPARE(shownBedTooltip(model, 7, true), QString()); // nothing personal
        QCOMPARE(shownBedCaption(model, 7, false), model.bedCaption(7));
        QCOMPARE(shownBedTooltip(model, 7, false), entry);
    }

    void emptyWardSaysWhereToBegin_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<QStringList>("hint");
        const QStringList both {boardtext::EmptyWardRoomNumbers, boardtext::EmptyWardAdmit};
        QTest::newRow("a new ward") << false << false << true << both;
        QTest::newRow("rooms numbered") << true << false << true << QStringList {boardtext::EmptyWardAdmit};
        QTest::newRow("a patient admitted") << false << true << true << QStringList();
        QTest::newRow("a viewer") << false << false << false << QStringList();
    }
    void emptyWardSaysWhereToBegin()
    {
        QFETCH(bool, numbered);
        QFETCH(bool, admitted);
        QFETCH(bool, mayChange);
        QFETCH(QStringList, hint);
        BoardModel model;
        if (numbered)
            model.setRoomNumber(29, QStringLiteral("530")); // the last room alone counts too
        if (admitted)
            model.setBedEntry(239, "林_一郎_昭和10年5月3日");
        QCOMPARE(emptyWardHint(model, mayChange), hint);
    }

    void occupancyCounts()
    {
        BoardModel model;
        QCOMPARE(occupiedBeds(model), 0);
        model.setBedEntry(0, "佐藤_一郎_昭和10年5月3日");
        model.setBedEntry(7, "鈴木_一郎_昭和10年5月3日");
        model.setBedEntry(8, "田中_一郎_昭和10年5月3日");
        model.setBedEntry(239, "林_一郎_昭和10年5月3日");
        QCOMPARE(occupiedBeds(model), 4);
        QCOMPARE(occupiedBedsInRoom(model, 0), 2);
        QCOMPARE(occupiedBedsInRoom(model, 1), 1);
        QCOMPARE(occupiedBedsInRoom(model, 29), 1);
        QCOMPARE(occupiedBedsInRoom(model, 2), 0);
        QCOMPARE(boardtext::occupancy(4, 236), QStringLiteral("在院 4名 / 空床 236床"));
    }

    // The day's admissions and discharges beside the census: re-admissions
    // count as admissions, either kind of discharge as a discharge; moves,
    // erasures and other days do not count.
    void dayMovesCountFromTheHistory_data()
    {
        QTest::addColumn<QStringList>("events"); // "time|kind"
        QTest::addColumn<int>("admitted");
        QTest::addColumn<int>("discharged");
        using namespace historykind;
        QTest::newRow("none") << QStringList() << 0 << 0;
        QTest::newRow("the day's own") << QStringList {"2026/12/11 00:00:00|" + Admission,
                                                       "2026/12/11 09:10:00|" + Readmission,
                                                       "2026/12/11 10:00:00|" + DischargeKept,
                                                       "2026/12/11 23:59:59|" + DischargeErased}
                                       << 2 << 2;
        QTest::newRow("other days and other kinds")
            << QStringList {"2026/12/10 23:59:59|" + Admission,  "2026/12/12 00:00:00|" + DischargeKept,
                            "2026/12/11 08:00:00|" + BedMove,    "2026/12/11 08:00:00|" + Erasure,
                            "2026/12/11 08:00:00|" + RecordSave, "2025/12/11 08:00:00|" + Admission}
            << 0 << 0;
    }
    void dayMovesCountFromTheHistory()
    {
        QFETCH(QStringList, events);
        QList<HistoryEvent> history;
        for (const QString &e : std::as_const(events)) {
            HistoryEvent h;
            h.time = e.section('|', 0, 0);
            h.kind = e.section('|', 1);
            history << h;
        }
        const DayMoves moves = movesOn(history, QDate(2026, 12, 11));
        QTEST(moves.admitted, "admitted");
        QTEST(moves.discharged, "discharged");
        QCOMPARE(boardtext::dayMoves(2, 1), QStringLiteral("入院 2名 / 退院 1名"));
    }

    // A long name fits its bed: smaller down to 70% of the bed's text size,
    // then on two lines when the bed is high enough, then elided; never
    // larger than the bed. Sizes in the base font's full-width characters
    // and lines (a wall bed is about 5.2 wide and 1.3 high).
    void longNamesFitTheirBed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("wide");
        QTest::addColumn<double>("high");
        QTest::addColumn<QStringList>("lines"); // as shown; "…" at the end: elided
        QTest::addColumn<bool>("shrunk");
        QTest::newRow("short name at full size") << "佐藤" << 4.0 << 1.3 << QStringList {"佐藤"} << false;
        QTest::newRow("four characters fill the bed") << "佐々木花" << 4.0 << 1.3 << QStringList {"佐々木花"} << false;
        QTest::newRow("katakana shrinks on a wall bed")
            << "フェルナンデス" << 5.2 << 1.3 << QStringList {"フェルナンデス"} << true;
        QTest::newRow("wraps in a high bed")
            << "フェルナンデス" << 4.0 << 3.0 << QStringList {"フェルナ", "ンデス"} << true;
        QTest::newRow("wraps after the ・") << "アン・マリア" << 4.0 << 3.0 << QStringList {"アン・", "マリア"} << true;
        QTest::newRow("too long for one line: elided")
            << "フェルナンデス・ガルシア・ロペス" << 4.0 << 1.3 << QStringList {"…"} << true;
        QTest::newRow("too long for two lines: the second elided")
            << "フェルナンデス・ガルシア・ロペス" << 4.0 << 3.0 << QStringList {"フェルナン", "…"} << true;
    }
    void longNamesFitTheirBed()
    {
        QFETCH(QString, name);
        QFETCH(double, wide);
        QFETCH(double, high);
        QFETCH(QStringList, lines);
        QFETCH(bool, shrunk);
        QFont font;
        font.setPixelSize(28);
        const QFontMetrics base(font);
        const QSize area(int(wide * base.horizontalAdvance(QStringLiteral("あ"))), int(high * base.height()));
        const BedCaptionFit fit = fitBedCaption(name, font, area);

        QCOMPARE(fit.pixelSize < 28, shrunk);
        QVERIFY(fit.pixelSize >= 20); // 70% of 28, rounded up
        QCOMPARE(fit.lines.size(), lines.size());
        QFont shown = font;
        shown.setPixelSize(fit.pixelSize);
        const QFontMetrics fm(shown);
        QVERIFY(fit.lines.size() * fm.height() <= area.height());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(fm.horizontalAdvance(fit.lines.at(i)) <= area.width(), qPrintable(fit.lines.at(i)));
            if (lines.at(i).endsWith(QStringLiteral("…"))) {
                QVERIFY2(fit.lines.at(i).endsWith(QStringLiteral("…")), qPrintable(fit.lines.at(i)));
                QVERIFY(fit.lines.at(i).startsWith(lines.at(i).chopped(1)));
            } else {
                QCOMPARE(fit.lines.at(i), lines.at(i));
            }
        }
        // Whatever is shown is the name's beginning: never a part cut out of it.
        const QString joined = fit.lines.join(QString()).remove(QStringLiteral("…"));
        QVERIFY(name.startsWith(joined));
        if (name == QStringLiteral("フェルナンデス"))
            QCOMPARE(joined, name);
    }

    // The arrows go to the bed drawn next that way, across rooms and room
    // rows; at the board's edge there is none.
    void arrowNeighbours_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<BedStep>("step");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("to");
        using S = BedStep;
        QTest::newRow("right, in the room") << 0 << S::Right << -1 << 1;
        QTest::newRow("left, in the room") << 5 << S::Left << -1 << 4;
        QTest::newRow("down, in the room") << 1 << S::Down << -1 << 3;
        QTest::newRow("up, in the room") << 6 << S::Up << -1 << 4;
        QTest::newRow("right from a room's right column: the next room, same row") << 3 << S::Right << -1 << 10;
        QTest::newRow("left into the room before, same row") << 14 << S::Left << -1 << 7;
        QTest::newRow("down from a room's bottom row: the room below, top row") << 7 << S::Down << -1 << 49;
        QTest::newRow("up from a room's top row: the room above, bottom row") << 48 << S::Up << -1 << 6;
        QTest::newRow("right across the whole room row") << 35 << S::Right << -1 << 42;
        QTest::newRow("left edge") << 48 << S::Left << -1 << -1;
        QTest::newRow("right edge") << 41 << S::Right << -1 << -1;
        QTest::newRow("top edge") << 9 << S::Up << -1 << -1;
        QTest::newRow("bottom edge") << 239 << S::Down << -1 << -1;
        QTest::newRow("a bed not shown is passed over") << 0 << S::Right << 1 << 8;
        QTest::newRow("from a bed not shown: nowhere") << 1 << S::Right << 1 << -1;
        QTest::newRow("outside the board") << 240 << S::Left << -1 << -1;
    }
    void arrowNeighbours()
    {
        QFETCH(int, from);
        QFETCH(BedStep, step);
        QFETCH(int, hidden);
        QFETCH(int, to);
        QCOMPARE(neighbourBed(boardBeds(hidden), from, step), to);
    }

    // Beds out of line: one that shares the row (or column) wins over a
    // nearer one beside it; without one, the nearest that way.
    void arrowNeighbourOutOfLine()
    {
        const QRect from(0, 100, 40, 20);
        const QRect nearButBelow(50, 130, 40, 20);
        const QRect farInTheRow(300, 110, 40, 20);
        const QRect farBelow(300, 400, 40, 20);
        QCOMPARE(neighbourBed({from, nearButBelow, farInTheRow}, 0, BedStep::Right), 2);
        QCOMPARE(neighbourBed({from, nearButBelow, farBelow}, 0, BedStep::Right), 1);
        QCOMPARE(neighbourBed({from, nearButBelow, farInTheRow}, 0, BedStep::Down), 1);
        // Overlapping the origin's own column is not "to the right".
        QCOMPARE(neighbourBed({from, QRect(10, 100, 40, 20)}, 0, BedStep::Right), -1);
    }

    // The search matches part of the ID, either name or reading, or the
    // whole name: full- and half-width, hiragana and katakana, latin case
    // alike; with names hidden only the ID.
    void patientMatching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("matches");
        QTest::newRow("family name") << "後藤" << false << true;
        QTest::newRow("part of the given name") << "ar" << false << true;
        QTest::newRow("latin in another case") << "MARY" << false << true;
        QTest::newRow("full-width latin") << "ｍａｒｙ" << false << true;
        QTest::newRow("the whole name together") << "後藤Mary" << false << true;
        QTest::newRow("the whole name with a full-width space") << "後藤　Mary" << false << true;
        QTest::newRow("reading in hiragana") << "ごとう" << false << true;
        QTest::newRow("reading in katakana") << "ゴトウ" << false << true;
        QTest::newRow("reading in half-width katakana") << "ｺﾞﾄｳ" << false << true;
        QTest::newRow("the whole reading") << "ごとうめあ" << false << true;
        QTest::newRow("part of the ID") << "0123" << false << true;
        QTest::newRow("ID in full-width, lower case") << "ａ－０１２３" << false << true;
        QTest::newRow("another name") << "佐藤" << false << false;
        QTest::newRow("a voiced reading is not its plain one") << "ことう" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("spaces only") << "　 " << false << false;
        QTest::newRow("names hidden: the name finds nothing") << "後藤" << true << false;
        QTest::newRow("names hidden: the reading finds nothing") << "ごとう" << true << false;
        QTest::newRow("names hidden: the ID still finds") << "A-0123" << true << true;
    }
    void patientMatching()
    {
        QFETCH(QString, query);
        QFETCH(bool, hidden);
        QFETCH(bool, matches);
        PatientFindFields patient;
        patient.patientId = QStringLiteral("A-0123");
        patient.familyName = QStringLiteral("後藤");
        patient.givenName = QStringLiteral("Mary");
        patient.familyReading = QStringLiteral("ごとう");
        patient.givenReading = QStringLiteral("めあり");
        QCOMPARE(patientMatches(patient, query, hidden), matches);
    }

    void wallClockShowsEraWeekdayAndTime()
    {
        QCOMPARE(wallClockText(QDateTime(QDate(2026, 12, 11), QTime(7, 5, 59))),
                 QStringLiteral("令和08年12月11日（金）　07:05"));
        QCOMPARE(wallClockText(QDateTime(QDate(2019, 4, 30), QTime(23, 59))),
                 QStringLiteral("平成31年04月30日（火）　23:59"));
    }
};

QTEST_MAIN(TestBoardView)
#include "tst_boardview.moc"
