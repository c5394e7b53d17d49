// The ward board: opening it with every bed taken to its first paint against
// a plain window of as many frames and buttons, a change of display date,
// and the date list built from ten years of snapshot folders.
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "backup/snapshotdelete.h"
#include "benchlayout.h"
#include "board/wardstatistics.h"
#include "ui/readmissiondialog.h"
#include "ui/snapshotdeletedialog.h"
#include "ui/wardboardwindow.h"

using namespace velto;
using namespace velto::bench;

namespace {

// The yardstick: 30 frames of 8 push buttons, captions as on the board.
QWidget *plainBoard(const QStringList &keys)
{
    // Lays the room frames out RoomColumns to a row and each frame's beds two to a row, so bed b
    // of a room goes to row b / 2, column b % 2 (b = 5 gives row 2, column 1). Bed index room *
    // BedsPerRoom + b runs over every key, so keys must hold at least RoomCount * BedsPerRoom
    // entries or keys.at() fails.
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    for (int room = 0; room < BoardModel::RoomCount; ++room) {
        auto *frame = new QFrame(w);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *beds = new QGridLayout(frame);
        for (int b = 0; b < BoardModel::BedsPerRoom; ++b) {
            const int bed = room * BoardModel::BedsPerRoom + b;
            beds->addWidget(new QPushButton(BoardModel::captionOf(keys.at(bed)), frame), b / 2, b % 2);
        }
        grid->addWidget(frame, room / BoardModel::RoomColumns, room % BoardModel::RoomColumns);
    }
    return w;
}

// Concatenates the three layout files of one folder; a file that cannot be opened is skipped and
// adds nothing, so the result is only what could be read.
QByteArray readRaw(const QString &folder)
{
    QByteArray all;
    for (const QString &f : {layoutfile::Beds, layoutfile::RoomNumbers, layoutfile::RoomColours}) {
        QFile file(folder + "/" + f);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = runsFrom(argc, argv, 15);

    // A month of snapshot days, each with its own full layout.
    Ward ward;
    // Today's layout goes under DB, and each snapshot day gets its own layout written with the
    // arguments 1 to 30, one per folder.
    writeLayout(ward, ward.path("DB"));
    const QStringList monthDays = ward.makeSnapshotFolders(30);
    for (int i = 0; i < monthDays.size(); ++i)
        writeLayout(ward, ward.path("BackUp/" + monthDays.at(i)), i + 1);

    // paintPair gives two figures, the first for the first factory (the real board) and the second
    // for the yardstick.
    const auto [board, plainFrames] = paintPair(
        runs, [&] { return new WardBoardWindow(ward.ctx); }, [&] { return plainBoard(ward.keys); });
    printRow("board opened to first paint (240 beds, 30 rooms)", board, plainFrames, "30 frames, 240 buttons",
             {1.5, 0});

    // The same full ward with ten and a hundred years of snapshot days (empty
    // folders: the date list is what grows), against itself with none.
    {
        // The ward with no snapshot days is built once and serves as the yardstick for both day
        // counts, while each pass builds a fresh ward, so the 36,500-day ward does not include the
        // 3,650 folders of the pass before.
        Ward none;
        writeLayout(none, none.path("DB"));
        for (const int days : {3650, 36500}) {
            Ward many;
            writeLayout(many, many.path("DB"));
            many.makeSnapshotFolders(days);
            const auto [withMany, withNone] = paintPair(
                runs, [&] { return new WardBoardWindow(many.ctx); }, [&] { return new WardBoardWindow(none.ctx); });
            // The C locale keeps the number in the row's name the same whatever the machine's
            // locale; the QByteArray holds the bytes so constData stays valid through printRow.
            const QByteArray figure = QStringLiteral("board opened to first paint with %1 snapshot days")
                                          .arg(QLocale::c().toString(days))
                                          .toUtf8();
            printRow(figure.constData(), withMany, withNone, "the same board with none",
                     days == 3650 ? Goal {1.1, 0} : Goal {0, 100});
        }
    }

    // The deletion window over ten and a hundred years of snapshot days, and
    // the readmission chooser over 2,000 and 20,000 kept records, against a
    // plain dialog listing the same names.
    const auto plainList = [](const QStringList &names) {
        // The layout installed on the dialog makes the list fill it; the cast fixes the lambda's
        // return type as QWidget *.
        auto *d = new QDialog;
        auto *list = new QListWidget(d);
        list->addItems(names);
        (new QVBoxLayout(d))->addWidget(list);
        return static_cast<QWidget *>(d);
    };
    for (const int days : {3650, 36500}) {
        Ward many;
        // Only empty snapshot folders are made here; their names fill the plain list, while the
        // deletion window is filled from listSnapshots over the same folders.
        const QStringList names = many.makeSnapshotFolders(days);
        const auto [window, plain] = paintPair(
            runs,
            [&] {
                auto *d = new SnapshotDeleteDialog(many.ctx);
                d->refill(listSnapshots(many.ctx));
                return d;
            },
            [&] { return plainList(names); });
        const QByteArray figure = QStringLiteral("deletion window opened to first paint, %1 snapshot days")
                                      .arg(QLocale::c().toString(days))
                                      .toUtf8();
        printRow(figure.constData(), window, plain, "plain dialog, same list", Goal {0, days == 3650 ? 10.0 : 30.0});
    }
    for (const int kept : {2000, 20000}) {
        Ward many;
        // The folder must exist before the record files are opened, or every open fails and qFatal
        // ends the run.
        QDir().mkpath(many.path("DB/Out"));
        QStringList names;
        for (int i = 0; i < kept; ++i) {
            // The number is zero-padded to five digits, so 7 gives 00007 and the names sort in
            // creation order up to 19999; each file is left empty.
            const QString name = QStringLiteral("退院%1_花子_昭和20年1月1日").arg(i, 5, 10, QLatin1Char('0'));
            QFile f(many.path("DB/Out/" + name));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write a kept record");
            names << name;
        }
        BoardModel model;
        const auto [window, plain] = paintPair(
            runs,
            [&] {
                auto *d = new ReadmissionDialog(many.ctx, model, 0);
                d->fill();
                return d;
            },
            [&] { return plainList(names); });
        const QByteArray figure = QStringLiteral("readmission chooser opened to first paint, %1 kept records")
                                      .arg(QLocale::c().toString(kept))
                                      .toUtf8();
        printRow(figure.constData(), window, plain, "plain dialog, same list", Goal {0, kept == 2000 ? 10.0 : 30.0});
    }

    // These three figures are filled inside the block that owns the window and printed only after
    // the model-only figure below.
    double raw = 0, boardBetween = 0, boardFromToday = 0;
    {
        WardBoardWindow w(ward.ctx);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("board not shown");
        QCoreApplication::processEvents();
        // Each change includes the repaint of the changed board.
        auto change = [&](int index) {
            w.changeDisplayDate(index);
            QCoreApplication::processEvents();
            if (w.controller().displayDateIndex() != index)
                qFatal("display date not changed");
        };
        QList<double> fromToday, between;
        // There are runs + 1 passes and the first is dropped as warm-up. Each pass returns to
        // index 0 first, so a times the change from index 0 to 1 and b the change from 1 to 2.
        for (int i = 0; i <= runs; ++i) {
            change(0);
            QElapsedTimer t;
            t.start();
            change(1);
            const double a = msSince(t);
            t.restart();
            change(2);
            const double b = msSince(t);
            if (i > 0) {
                fromToday << a;
                between << b;
            }
        }
        // The yardstick reads the three layout files of the second snapshot folder.
        raw = timeMedian(runs, [&] { readRaw(ward.path("BackUp/" + monthDays.at(1))); });
        boardBetween = median(between);
        boardFromToday = median(fromToday);
    }
    {
        // The same change without a window: the layout files into the model.
        BoardModel model;
        const QStringList dates = buildDateList(ward.ctx);
        // next flips on every call, so the target alternates between 1 and 2 over the runs * 2
        // timed calls.
        model.status().shownDay = 1;
        int next = 2;
        const double logic = timeMedian(runs * 2, [&] {
            next = next == 1 ? 2 : 1;
            if (!changeDisplayDate(ward.ctx, model, dates, next))
                qFatal("display date not changed");
        });
        printRow("display date, snapshot to snapshot: layout load into the model", logic, raw,
                 "raw read of its 3 files", {0, 30});
    }
    printRow("display date, snapshot to snapshot: board repainted", boardBetween, raw, "raw read of its 3 files",
             {0, 30});
    printRow("display date, today to snapshot: board repainted (saves today first)", boardFromToday, raw,
             "raw read of its 3 files", {0, 30});

    // Ten years of snapshot folders.
    Ward decade;
    decade.makeSnapshotFolders(3650);
    QStringList dates;
    const double list = timeMedian(runs, [&] { dates = buildDateList(decade.ctx); });
    // The list has one entry more than the 3,650 folders: index 0 is the today entry, as the
    // display-date runs above use it.
    if (dates.size() != 3651)
        qFatal("date list has %d entries", int(dates.size()));
    // The listing is discarded; only the time of the bare directory read is the yardstick.
    const double listed
        = timeMedian(runs, [&] { QDir(decade.path("BackUp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); });
    printRow("date list from 3,650 snapshot folders", list, listed, "QDir::entryList", {0, 50});

    // A year of daily snapshots, each with its full layout, counted for the
    // statistics window.
    Ward year;
    const QStringList yearDays = year.makeSnapshotFolders(365);
    // Each of the 365 days gets a layout, written with the arguments 0 to 364.
    for (int i = 0; i < yearDays.size(); ++i)
        writeLayout(year, year.path("BackUp/" + yearDays.at(i)), i);
    const QDate today = year.clock.now().date();
    QMap<QDate, int> counts;
    // The span starts 365 days before today, and the check below expects exactly one count per
    // snapshot folder, 365 in all.
    const double counted = timeMedian(runs, [&] { counts = occupiedBedsByDay(year.ctx, today.addDays(-365), today); });
    if (counts.size() != 365)
        qFatal("%d days counted", int(counts.size()));
    // Only each day's bed file is read, the one file the counting is measured against; unreadable
    // files are skipped.
    const double yearRaw = timeMedian(runs, [&] {
        for (const QString &day : yearDays) {
            QFile f(year.path("BackUp/" + day + "/" + layoutfile::Beds));
            if (f.open(QIODevice::ReadOnly))
                f.readAll();
        }
    });
    printRow("occupied beds per day, a year of daily snapshots", counted, yearRaw, "raw read of the 365 bed files",
             {0, 200});
    return 0;
}
