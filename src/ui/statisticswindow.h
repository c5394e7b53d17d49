#pragma once
// The ward over time: occupied beds per day over the last year, admissions
// and discharges per month as bars, and each month's occupancy and average
// stay. A day without a snapshot is a gap in the line, never a zero; a
// month before the history begins is not shown.
#include <QDate>
#include <QDialog>
#include <QMap>

#include "board/wardstatistics.h"

class QChartView;
class QLabel;
class QTableWidget;
class QWidget;

namespace velto {
struct AppContext;

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsWindow(AppContext &ctx, QWidget *parent = nullptr);

    QString statusText() const;
    // Both charts as one picture, as the save button writes it.
    QImage chartsImage() const;
    // The save button: asks where, then writes the PNG.
    void savePicture();

private:
    void buildOccupancyChart(const QDate &today);
    // False when the history could not be read (the chart then stays empty).
    bool buildMovementChart(const QDate &today, QString *error);
    void fillMonthTable(const QMap<QDate, MonthFigures> &months, int beds, bool bedsFromOption);

    AppContext &m_ctx;
    QWidget *m_charts = nullptr;
    QChartView *m_occupancy = nullptr;
    QChartView *m_movement = nullptr;
    QLabel *m_heading = nullptr;
    QTableWidget *m_months = nullptr;
    QLabel *m_bedsNote = nullptr;
    QLabel *m_status = nullptr;
};

// Opens the statistics window modally over parent.
void openStatisticsWindow(AppContext &ctx, QWidget *parent);

} // namespace velto
