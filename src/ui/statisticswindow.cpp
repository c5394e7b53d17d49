/*
 * Builds a modal statistics window with a daily occupied-bed line over the last 365 days, monthly
 * admission and discharge bars, a table of monthly figures and a note on the bed count. All of it
 * is computed once in the constructor from the store's snapshots and history, and the status line
 * collects what could not be shown. The charts panel can be saved as a PNG, encoded in memory and
 * then written atomically to a chosen file.
 */
#include "statisticswindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "board/statisticsseries.h"
#include "board/statisticstexts.h"
#include "board/wardstatistics.h"
#include "core/appcontext.h"
#include "core/textfile.h"
#include "facility/facilityinfo.h"
#include "facility/options.h"
#include "savefiledialog.h"
#include "statusrow.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// Dates become milliseconds since the epoch at local midnight; the occupancy axis labels and
// points both use this scale, so month labels line up with the day points.
qreal timeOf(const QDate &day)
{
    return qreal(day.startOfDay().toMSecsSinceEpoch());
}

// A count axis of whole numbers: 0 to a round maximum, a tick at each step.
void setCountRange(QValueAxis *axis, int highest)
{
    // Takes the first step in the list that keeps the axis at most eight steps high. With highest
    // 13: step 1 allows 8 and step 2 allows 16, so step 2, top 14 and 8 ticks. Above 800 the loop
    // ends at step 100 without breaking, so there can be more than nine ticks.
    int step = 1;
    for (const int s : {1, 2, 5, 10, 20, 25, 50, 100}) {
        step = s;
        if (highest <= s * 8)
            break;
    }
    // The max keeps a chart whose highest value is 0 at a range of 0 to one step instead of a
    // zero-height axis.
    const int top = std::max(step, int(std::ceil(highest / double(step))) * step);
    axis->setRange(0, top);
    axis->setTickCount(top / step + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
}

QChart *newChart(const QString &title, const QFont &font)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont bold = font;
    bold.setBold(true);
    // The chart title is bold and 15% larger than the given font.
    bold.setPointSizeF(font.pointSizeF() * 1.15);
    chart->setTitleFont(bold);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

void styleAxis(QAbstractAxis *axis, const QString &title, const QFont &font)
{
    axis->setTitleText(title);
    axis->setTitleFont(font);
    axis->setLabelsFont(font);
}

// One series per unbroken run, all in one pen; the legend names the first.
void addRuns(QChart *chart, const QList<QList<QPointF>> &runs, const QString &name, const QColor &colour,
             QAbstractAxis *x, QAbstractAxis *y, bool everyPoint)
{
    bool first = true;
    // Each run becomes its own series, so no line is drawn between two runs.
    for (const QList<QPointF> &run : runs) {
        auto *series = new QLineSeries;
        series->setName(name);
        series->append(run);
        series->setPen(QPen(colour, 2));
        series->setColor(colour);
        // A run of one point has no line: its point shows it.
        series->setPointsVisible(everyPoint || run.size() == 1);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        // Only the first series keeps its legend marker, so the name appears once however many
        // runs there are.
        const QList<QLegendMarker *> markers = chart->legend()->markers(series);
        for (QLegendMarker *m : markers)
            m->setVisible(first);
        first = false;
    }
}

} // namespace

StatisticsWindow::StatisticsWindow(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(statisticstext::WindowCaption);
    setSizeGripEnabled(true);

    m_charts = new QWidget(this);
    m_charts->setObjectName(QStringLiteral("chartsPanel"));
    m_charts->setAutoFillBackground(true);
    m_occupancy = new QChartView(m_charts);
    m_occupancy->setObjectName(QStringLiteral("chartOccupancy"));
    m_movement = new QChartView(m_charts);
    m_movement->setObjectName(QStringLiteral("chartMovement"));
    // Both charts get the same antialiasing and a 200-pixel minimum height, so neither collapses
    // when the window is small.
    for (QChartView *v : {m_occupancy, m_movement}) {
        v->setRenderHint(QPainter::Antialiasing);
        v->setMinimumHeight(200);
    }
    m_heading = new QLabel(m_charts);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(font().pointSizeF() * 1.3);
    m_heading->setFont(headingFont);
    m_months = new QTableWidget(m_charts);
    m_months->setObjectName(QStringLiteral("tblMonths"));
    // The table is display only: no editing, selection or focus.
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->setSelectionMode(QAbstractItemView::NoSelection);
    m_months->setFocusPolicy(Qt::NoFocus);
    m_months->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bedsNote = new QLabel(m_charts);
    m_bedsNote->setObjectName(QStringLiteral("lblBedsNote"));
    m_bedsNote->setWordWrap(true);
    auto *note = new QLabel(statisticstext::GapNote, m_charts);
    note->setObjectName(QStringLiteral("lblGapNote"));
    note->setWordWrap(true);
    auto *chartsLayout = new QVBoxLayout(m_charts);
    chartsLayout->setContentsMargins(6, 6, 6, 6);
    chartsLayout->addWidget(m_heading);
    // The two charts share the spare height equally, while the table keeps the fixed height
    // fillMonthTable gives it.
    chartsLayout->addWidget(m_occupancy, 1);
    chartsLayout->addWidget(m_movement, 1);
    chartsLayout->addWidget(m_months);
    chartsLayout->addWidget(m_bedsNote);
    chartsLayout->addWidget(note);

    auto *save = new QPushButton(statisticstext::SaveButton, this);
    save->setObjectName(QStringLiteral("cmdSavePicture"));
    save->setToolTip(statisticstext::SaveTip);
    save->setAutoDefault(false);
    auto *close = new QPushButton(statisticstext::CloseButton, this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(statisticstext::CloseTip);
    close->setDefault(true);
    QHBoxLayout *buttons = statusRow(this, &m_status, {save, close});

    auto *v = new QVBoxLayout(this);
    v->addWidget(m_charts, 1);
    v->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &StatisticsWindow::savePicture);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The date is read once, so the heading and both charts describe the same day.
    const QDate today = ctx.clock->now().date();
    BusyGuard busy(ctx.busy);
    FacilityInfo facility;
    loadFacilityInfo(ctx, &facility);
    m_heading->setText(statisticsHeading(facility.hospitalName, facility.departmentName, today));
    buildOccupancyChart(today);
    QString error;
    // A failed history read sets the status text to the read error, with carriage returns turned
    // into newlines for the label.
    if (!buildMovementChart(today, &error))
        m_status->setText(statisticstext::HistoryReadFailed.arg(error).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    resize(1180, 900);
}

void StatisticsWindow::buildOccupancyChart(const QDate &today)
{
    // Going back 364 days gives a window of 365 days, today included.
    const QDate from = today.addDays(-364);
    const QMap<QDate, int> beds = occupiedBedsByDay(m_ctx, from, today);
    QChart *chart = newChart(statisticstext::OccupancyTitle, font());
    // A label at each month's first day, in line with the months below.
    auto *x = new QCategoryAxis;
    styleAxis(x, statisticstext::DayAxis, font());
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(timeOf(from));
    // Labels start at the first month boundary after from, because from usually falls mid-month.
    // With labels placed on their values, each one sits on its month's first day.
    for (QDate m = QDate(from.year(), from.month(), 1).addMonths(1); m <= today; m = m.addMonths(1))
        x->append(m.toString(statisticstext::MonthFormat), timeOf(m));
    x->setRange(timeOf(from), timeOf(today));
    auto *y = new QValueAxis;
    styleAxis(y, statisticstext::BedsAxis, font());
    int highest = 0;
    // The largest bed count over all days sets the count axis range.
    for (const int n : beds)
        highest = std::max(highest, n);
    setCountRange(y, highest);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    QList<QList<QPointF>> runs;
    // The days are grouped as unbrokenRuns returns them at day steps, and each group becomes its
    // own line.
    for (const QList<QDate> &days : unbrokenRuns(beds.keys(), StatisticsStep::Day)) {
        QList<QPointF> run;
        for (const QDate &d : days)
            run << QPointF(timeOf(d), beds.value(d));
        runs << run;
    }
    addRuns(chart, runs, statisticstext::OccupancySeries, QColor(0x1f, 0x5f, 0xa8), x, y, false);
    // With no snapshot days the legend is hidden and the status line says so.
    chart->legend()->setVisible(!beds.isEmpty());
    m_occupancy->setChart(chart);
    if (beds.isEmpty())
        m_status->setText(statisticstext::NoSnapshots);
}

bool StatisticsWindow::buildMovementChart(const QDate &today, QString *error)
{
    // Going back eleven months from the current month's first day gives twelve month starts, the
    // current month included.
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    QList<HistoryEvent> events;
    const bool read = m_ctx.store->readHistory(&events, error);
    const WardNow now = wardNow(m_ctx);
    const QMap<QDate, MonthFigures> months
        = read ? monthFigures(events, now.inPatients, firstMonth, today) : QMap<QDate, MonthFigures>();
    QChart *chart = newChart(statisticstext::MovementTitle, font());
    // Only the months since the history began: a bar of a month before it
    // would read as a quiet month.
    QStringList labels;
    auto *admitted = new QBarSet(statisticstext::AdmissionSeries);
    auto *discharged = new QBarSet(statisticstext::DischargeSeries);
    admitted->setColor(QColor(0x2e, 0x8b, 0x57));
    discharged->setColor(QColor(0xd2, 0x69, 0x1e));
    int highest = 0;
    // QMap iterates in ascending date order, so the labels and both bar sets stay aligned, oldest
    // month first.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        labels << it.key().toString(statisticstext::MonthFormat);
        *admitted << it->admissions;
        *discharged << it->discharges;
        // The highest admission or discharge count of any month sets the count axis.
        highest = std::max({highest, it->admissions, it->discharges});
    }
    auto *bars = new QBarSeries;
    bars->append(admitted);
    bars->append(discharged);
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis;
    styleAxis(x, statisticstext::MonthAxis, font());
    x->append(labels);
    x->setGridLineVisible(false);
    auto *y = new QValueAxis;
    styleAxis(y, statisticstext::CountAxis, font());
    setCountRange(y, highest);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    chart->legend()->setVisible(!months.isEmpty());
    m_movement->setChart(chart);
    const int bedsOption = storedAvailableBeds(m_ctx);
    // A stored option above zero is named in the note as the beds' source; availableBeds resolves
    // the count from that option and the current ward.
    fillMonthTable(months, availableBeds(bedsOption, now), bedsOption > 0);
    // NoHistory is added only when the history was read but gave no month; any earlier status text
    // is kept on the line above it.
    if (read && months.isEmpty()) {
        const QString before = m_status->text();
        m_status->setText(before.isEmpty() ? statisticstext::NoHistory
                                           : before + QLatin1Char('\n') + statisticstext::NoHistory);
    }
    return read;
}

void StatisticsWindow::fillMonthTable(const QMap<QDate, MonthFigures> &months, int beds, bool bedsFromOption)
{
    const QStringList rows {statisticstext::AdmissionRow, statisticstext::DischargeRow,
                            statisticstext::InPatientDaysRow, statisticstext::OccupancyRow,
                            statisticstext::AverageStayRow};
    // There are five fixed rows and one column per month, so an empty map gives no columns.
    m_months->setRowCount(int(rows.size()));
    m_months->setColumnCount(int(months.size()));
    m_months->setVerticalHeaderLabels(rows);
    int column = 0;
    for (auto it = months.cbegin(); it != months.cend(); ++it, ++column) {
        m_months->setHorizontalHeaderItem(column, new QTableWidgetItem(it.key().toString(statisticstext::MonthFormat)));
        const QStringList values {QString::number(it->admissions), QString::number(it->discharges),
                                  QString::number(it->inPatientDays), occupancyText(it->occupancy(beds)),
                                  averageStayText(it->averageStay())};
        for (int row = 0; row < values.size(); ++row) {
            auto *item = new QTableWidgetItem(values.at(row));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_months->setItem(row, column, item);
        }
    }
    // Columns are first sized to their text, then stretched to share the width, never narrower
    // than a sample month label plus 16 pixels.
    m_months->resizeColumnsToContents();
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_months->horizontalHeader()->setMinimumSectionSize(
        m_months->fontMetrics().horizontalAdvance(QStringLiteral("2026/12")) + 16);
    // The height is fixed to the header, the rows and the frame, so with the vertical scroll bar
    // off all five rows always show.
    int height = m_months->horizontalHeader()->sizeHint().height() + 2 * m_months->frameWidth();
    for (int row = 0; row < m_months->rowCount(); ++row)
        height += m_months->rowHeight(row);
    m_months->setFixedHeight(height);
    m_bedsNote->setText(statisticstext::BedsNote.arg(beds).arg(bedsFromOption ? statisticstext::BedsFromOption
                                                                              : statisticstext::BedsFromRooms));
}

QString StatisticsWindow::statusText() const
{
    return m_status->text();
}

QImage StatisticsWindow::chartsImage() const
{
    // Only the charts panel is grabbed: the heading, charts, table and notes, without the buttons
    // or the status line.
    return m_charts->grab().toImage();
}

void StatisticsWindow::savePicture()
{
    // The suggested file goes in the home folder and carries today's date as yyyyMMdd.
    const QString suggested = QDir::home().filePath(
        statisticstext::SaveFileName.arg(m_ctx.clock->now().date().toString(QStringLiteral("yyyyMMdd"))));
    const QString path = askSaveFileName(this, QStringLiteral("dlgSavePicture"), statisticstext::SaveDialogTitle,
                                         statisticstext::SaveFilter, statisticstext::SaveSuffix, suggested);
    // An empty path means the save dialog was cancelled, so nothing is written and the status line
    // is unchanged.
    if (path.isEmpty())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    bool written = false;
    {
        BusyGuard busy(m_ctx.busy);
        // If PNG encoding fails, writeAtomic is never called and error stays empty.
        written = chartsImage().save(&buffer, "PNG") && textfile::writeAtomic(path, png, &error);
    }
    if (written) {
        m_status->setText(statisticstext::Saved.arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QString text = statisticstext::SaveFailed.arg(error);
    // The status label gets newlines in place of carriage returns, while the prompter receives the
    // text unchanged.
    m_status->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_ctx.prompter->errorMsg(text);
}

void openStatisticsWindow(AppContext &ctx, QWidget *parent)
{
    StatisticsWindow w(ctx, parent);
    // Runs modally; the window is destroyed when exec returns.
    w.exec();
}

} // namespace velto
