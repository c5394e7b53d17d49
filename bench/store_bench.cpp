// The shared ward on its database against the folder store, in the same
// run: the full board opened to its first paint, a complete record saved,
// and how long a change made on one terminal takes to show on another's
// board (two connections to the private server, loopback): the area its
// board repaints, and the time until 1, 10 or 50 listening boards hold it.
#include <QPaintEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "benchlayout.h"
#include "board/bedops.h"
#include "board/boardcontroller.h"
#include "record/recordsave.h"
#include "scratchdatabase.h"
#include "store/pg/pgstore.h"
#include "store/pg/wardtransfer.h"
#include "ui/wardboardwindow.h"

using namespace velto;
using namespace velto::bench;

namespace {

// A terminal of the shared ward: its own connection and context.
struct DatabaseTerminal : test::TestContext {
    std::unique_ptr<PgStore> store;
    DatabaseTerminal(const QString &database, const QString &name, const Ward &like)
    {
        store = std::make_unique<PgStore>(database, QString(), name);
        QString error;
        if (!store->open(&error, 1000))
            qFatal("database not opened: %s", qPrintable(error));
        ctx.store = store.get();
        ctx.currentAccount = like.ctx.currentAccount;
        ctx.todayEraDate = like.ctx.todayEraDate;
    }
};

// A full ward with records, facility and layout, and snapshot days each
// with its own layout.
void fillWard(Ward &ward, int days)
{
    ward.writeRecords();
    ward.writeFacility();
    writeLayout(ward, ward.path("DB"));
    const QStringList names = ward.makeSnapshotFolders(days);
    for (int i = 0; i < names.size(); ++i)
        writeLayout(ward, ward.path("BackUp/" + names.at(i)), i + 1);
}

// The folder's ward imported into a fresh scratch database.
void importWard(test::ScratchDatabase &scratch, Ward &ward, const QString &connection)
{
    if (!scratch.ok())
        qFatal("no scratch database");
    DatabaseTerminal importer(scratch.connectionString(), connection, ward);
    QStringList report;
    QString error;
    if (!importFolder(ward.ctx.appDir, *ward.ctx.settings, *importer.store, &report, &error))
        qFatal("import failed: %s", qPrintable(error));
}

// The union of what the window's widgets repaint, in window coordinates.
class RepaintedArea : public QObject {
public:
    explicit RepaintedArea(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~RepaintedArea() override { qApp->removeEventFilter(this); }
    void clear() { m_region = QRegion(); }
    bool any() const { return !m_region.isEmpty(); }
    double kilopixels() const { return area(m_region) / 1000.0; }
    static double area(const QRegion &r)
    {
        double sum = 0;
        for (const QRect &rect : r)
            sum += double(rect.width()) * rect.height();
        return sum;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w == m_window || m_window->isAncestorOf(w))
                m_region += static_cast<QPaintEvent *>(e)->region().translated(w->mapTo(m_window, QPoint()));
        }
        return false;
    }

private:
    QWidget *m_window;
    QRegion m_region;
};

// Lets posted events and the paints they ask for run for `ms`.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = runsFrom(argc, argv, 15);
    if (test::ScratchDatabase::server().isEmpty())
        qFatal("VELTO_TEST_DATABASE is not set: scripts/bench.sh starts the private server");

    // The same full ward in a folder and, imported from it, in a database.
    Ward ward;
    fillWard(ward, 30);
    test::ScratchDatabase scratch;
    importWard(scratch, ward, "import");
    DatabaseTerminal a(scratch.connectionString(), "a", ward);
    DatabaseTerminal b(scratch.connectionString(), "b", ward);

    const auto [onDatabase, onFolder] = paintPair(
        runs, [&] { return new WardBoardWindow(a.ctx); }, [&] { return new WardBoardWindow(ward.ctx); });
    printRow("board opened to first paint, database store (full ward)", onDatabase, onFolder,
             "the same on the folder store", {1.5, 0});

    // Ten years of snapshot days, each with its layout, on both stores.
    {
        Ward decade;
        fillWard(decade, 3650);
        test::ScratchDatabase tenYears;
        importWard(tenYears, decade, "import10");
        DatabaseTerminal t(tenYears.connectionString(), "decade", decade);
        const auto [withDays, onFolderWithDays] = paintPair(
            runs, [&] { return new WardBoardWindow(t.ctx); }, [&] { return new WardBoardWindow(decade.ctx); });
        printRow("board opened to first paint, database store, 3,650 snapshot days", withDays, onFolderWithDays,
                 "the same ward on the folder store", {1.5, 0});
    }

    // A complete record saved over itself on each store.
    const QString key = ward.keys.at(0);
    const PatientRecord record = completeRecord(0);
    auto saveOn = [&](AppContext &ctx) {
        return timeMedian(runs * 2, [&] {
            QString oldKey = key;
            if (savePatientRecord(ctx, record, true, &oldKey).outcome != SaveResult::Saved)
                qFatal("record not saved");
        });
    };
    const double saveFolder = saveOn(ward.ctx);
    const double saveDatabase = saveOn(a.ctx);
    printRow("save of a complete record, database store", saveDatabase, saveFolder, "the same on the folder store",
             {3.0, 0});

    BoardController boardA(a.ctx);
    boardA.load();

    // A's exchange of two beds of two rooms (the beds of a room share a
    // family name in this ward): what B's board window repaints, against
    // those rooms' frames.
    {
        WardBoardWindow shown(b.ctx);
        shown.resize(1280, 800);
        shown.show();
        if (!QTest::qWaitForWindowExposed(&shown))
            qFatal("board not shown");
        QApplication::setCursorFlashTime(0); // the search box's cursor is no change
        settle(300);
        RepaintedArea painted(&shown);
        QList<double> areas;
        for (int i = 0; i <= runs; ++i) {
            const QString before = shown.model().bedEntry(0);
            painted.clear();
            if (!moveBed(a.ctx, boardA.model(), 0, BoardModel::BedsPerRoom))
                qFatal("bed not moved");
            QElapsedTimer t;
            t.start();
            while ((shown.model().bedEntry(0) == before || !painted.any()) && t.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            settle(400); // the later paints of the same change, the day's moves read again
            if (i > 0)
                areas << painted.kilopixels();
        }
        double roomArea = 0;
        for (const char *name : {"Label1_0", "Label1_1"})
            if (const QWidget *room = shown.findChild<QWidget *>(QLatin1String(name)))
                roomArea += room->width() * room->height() / 1000.0;
        printRow("area repainted on terminal B's board (1280×800) for two beds of two rooms exchanged on A",
                 median(areas), roomArea, "the two rooms' frames", {1.0, 0}, "kpx");

        // For reference: an earlier version's empty notice, which B reads as
        // everything changed, as every notice was read before.
        QSqlDatabase raw = scratch.connect(QStringLiteral("earlier"));
        QList<double> everything;
        for (int i = 0; i <= runs; ++i) {
            painted.clear();
            QSqlQuery q(raw);
            if (!q.exec(QStringLiteral("select pg_notify('velto_ward', '')")))
                qFatal("no notice sent");
            settle(400);
            if (i > 0)
                everything << painted.kilopixels();
        }
        printRow("the same for a notice meaning everything (an earlier version's), nothing changed", median(everything),
                 roomArea, "the two rooms' frames", {}, "kpx");
    }

    // A's exchange of two beds, from the call to the last listening board
    // holding it: B alone, then 10 and 50 boards on their own connections.
    std::vector<std::unique_ptr<DatabaseTerminal>> listeners;
    std::vector<std::unique_ptr<BoardController>> boards;
    for (const int count : {1, 10, 50}) {
        while (int(boards.size()) < count) {
            if (listeners.empty())
                listeners.push_back(nullptr); // B
            else
                listeners.push_back(std::make_unique<DatabaseTerminal>(
                    scratch.connectionString(), QStringLiteral("l%1").arg(listeners.size()), ward));
            boards.push_back(std::make_unique<BoardController>(listeners.back() ? listeners.back()->ctx : b.ctx));
            boards.back()->load();
        }
        QList<double> seen;
        for (int i = 0; i <= runs * 2; ++i) {
            const QString after = boardA.model().bedEntry(1);
            QElapsedTimer t;
            t.start();
            if (!moveBed(a.ctx, boardA.model(), 0, 1))
                qFatal("bed not moved");
            const auto allHold = [&] {
                return std::all_of(boards.begin(), boards.end(),
                                   [&](const auto &board) { return board->model().bedEntry(0) == after; });
            };
            while (!allHold() && t.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!allHold())
                qFatal("a listening board did not take the change");
            if (i > 0)
                seen << msSince(t);
        }
        const double slowest = *std::max_element(seen.begin(), seen.end());
        const QByteArray name
            = count == 1
                  ? QByteArray("a change on terminal A shown on terminal B's board")
                  : QStringLiteral("a change on terminal A shown on all of %1 listening boards").arg(count).toUtf8();
        printRow(QByteArray(name + " (median)").constData(), median(seen), 0, "", {0, 200});
        printRow(QByteArray(name + " (slowest)").constData(), slowest, 0, "", {0, 1000});
    }
    return 0;
}
