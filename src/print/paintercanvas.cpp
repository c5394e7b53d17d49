/*
 * Draws summary pages onto a QPainter in millimetres and prints them to a paged device or to PDF
 * files. For its lifetime, PainterCanvas scales the painter to millimetres and shifts the sheet up
 * and left by a fixed offset. Text is drawn in device points and, once a printable area is set,
 * pushed inside it. PrintSummaryPage fills a page, forces A4 portrait without margins and draws it
 * in one painter session; writeSummaryPdfs does that once per requested page, each page in its own
 * file.
 */
#include "paintercanvas.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "summarypages.h"

namespace velto::print {

void installMinchoSubstitution()
{
    // The check keeps each new canvas from adding the same substitute again.
    if (!QFont::substitutes(kMinchoFace).contains(kMinchoSubstitute))
        QFont::insertSubstitution(kMinchoFace, kMinchoSubstitute);
}

QPointF offsetInto(const QRectF &box, const QRectF &area)
{
    // On one axis, a box sticking out at the low side moves up to the low edge, and one sticking
    // out at the high side moves back, but never past the low edge. With an area of 5..205, box
    // 200..210 moves by -5 to 195..205. Box 10..300 moves by max(-95, -5) = -5, so a box too wide
    // keeps its low edge at 5.
    auto along = [](double low, double high, double areaLow, double areaHigh) {
        if (low < areaLow)
            return areaLow - low;
        if (high > areaHigh)
            return std::max(areaHigh - high, areaLow - low);
        return 0.0;
    };
    return {along(box.left(), box.right(), area.left(), area.right()),
            along(box.top(), box.bottom(), area.top(), area.bottom())};
}

QRectF printableArea(const QPagedPaintDevice *device)
{
    QPageLayout layout = device->pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // The whole sheet in millimetres minus the printer's minimum margins, measured from the
    // sheet's top-left corner.
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    return sheet.marginsRemoved(layout.minimumMargins());
}

PainterCanvas::PainterCanvas(QPainter *painter, double sheetOffsetMm)
    : m_painter(painter)
    , m_offset(sheetOffsetMm)
{
    installMinchoSubstitution();
    // The state is saved before scaling so the destructor undoes the transform too; at 600 dpi the
    // scale is 600 / 25.4 ≈ 23.6 pixels per millimetre.
    m_painter->save();
    const QPaintDevice *device = m_painter->device();
    m_painter->scale(device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4);
    m_painter->translate(-sheetOffsetMm, -sheetOffsetMm);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setBrush(Qt::NoBrush);
}

PainterCanvas::~PainterCanvas()
{
    m_painter->restore();
}

void PainterCanvas::setPen(const LinePen &pen)
{
    // Dotted lines get flat caps; solid ones get square caps, which reach half a pen width past
    // each end so meeting frame lines close.
    QPen p(pen.color, pen.widthMm, pen.dotted ? Qt::DotLine : Qt::SolidLine, pen.dotted ? Qt::FlatCap : Qt::SquareCap);
    m_painter->setPen(p);
}

void PainterCanvas::drawLine(double x1, double y1, double x2, double y2, const LinePen &pen)
{
    setPen(pen);
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterCanvas::drawArc(double cx, double cy, double radius, double startDeg, double spanDeg, const LinePen &pen)
{
    setPen(pen);
    const QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    // QPainter takes angles in sixteenths of a degree, so 90° becomes 1440.
    m_painter->drawArc(box, qRound(startDeg * 16), qRound(spanDeg * 16));
}

void PainterCanvas::drawText(const PrintItem &item)
{
    QFont font(item.fontName);
    font.setPointSizeF(item.pointSize());
    font.setBold(item.fontBold);
    font.setItalic(item.fontItalic);
    font.setUnderline(item.fontUnderline);
    font.setStrikeOut(item.fontStrikethru);

    // Fonts are sized in points on the device itself, so the text is drawn
    // without the millimetre scaling, at the mapped top-left corner.
    QPointF sheetAt(item.x, item.y);
    // Until setPrintableArea is called, the text stays exactly where the item puts it.
    if (!m_printable.isEmpty()) {
        const QPaintDevice *device = m_painter->device();
        const QFontMetricsF metrics(font, device);
        const QSizeF size(metrics.horizontalAdvance(item.text) * 25.4 / device->logicalDpiX(),
                          metrics.height() * 25.4 / device->logicalDpiY());
        // Where it lands on the sheet: the pages are drawn m_offset up and left.
        const QRectF box(sheetAt - QPointF(m_offset, m_offset), size);
        sheetAt += offsetInto(box, m_printable);
    }
    // The position is mapped through the millimetre transform and the text then drawn in plain
    // device coordinates; the huge rectangle with TextDontClip keeps the line from wrapping or
    // being cut.
    const QPointF at = m_painter->transform().map(sheetAt);
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setFont(font);
    m_painter->setPen(item.foreColor);
    m_painter->drawText(QRectF(at, QSizeF(1e6, 1e6)),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, item.text);
    m_painter->restore();
}

void SetupPrinter(QPagedPaintDevice *device)
{
    const QPageLayout current = device->pageLayout();
    if (current.pageSize().id() != QPageSize::A4)
        device->setPageSize(QPageSize(QPageSize::A4));
    if (current.orientation() != QPageLayout::Portrait)
        device->setPageOrientation(QPageLayout::Portrait);
    if (current.units() != QPageLayout::Millimeter || !current.margins(QPageLayout::Millimeter).isNull())
        device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PrintSummaryPage(SummaryPage &page, const SummaryInput &input, QPagedPaintDevice *device, double sheetOffsetMm)
{
    page.resetItems();
    page.fillItems(input);
    // The page is filled even without a device, so it holds the input's texts either way.
    if (!device)
        return false;
    SetupPrinter(device);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    {
        // The scope makes the canvas restore the painter before end().
        PainterCanvas canvas(&painter, sheetOffsetMm);
        canvas.setPrintableArea(printableArea(device));
        page.drawPage(canvas, 0, 0, kDefaultLineWidth);
    }
    return painter.end();
}

QStringList writeSummaryPdfs(const SummaryInput &input, const QString &folder, const QString &baseName,
                             const QVector<int> &pages, double sheetOffsetMm, const QMarginsF &unprintableMm)
{
    QStringList written;
    for (int number : pages) {
        const std::unique_ptr<SummaryPage> page = makeSummaryPage(number);
        if (!page)
            continue;
        const QString path = QDir(folder).filePath(QStringLiteral("%1_%2.pdf").arg(baseName).arg(number));
        bool ok = false;
        {
            QPdfWriter writer(path);
            writer.setCreator(QStringLiteral("Velto"));
            writer.setTitle(QStringLiteral("患者情報 %1/3").arg(number));
            // Full-page mode paints the whole sheet, and the minimum margins carry the unprintable
            // strips that printableArea reads back to keep text out of them.
            if (!unprintableMm.isNull()) {
                QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                   QPageLayout::Millimeter, unprintableMm);
                layout.setMode(QPageLayout::FullPageMode);
                writer.setPageLayout(layout);
            }
            ok = PrintSummaryPage(*page, input, &writer, sheetOffsetMm);
        }
        // The writer closed its file at the end of its scope, so a failed page's file can be
        // removed.
        if (ok)
            written << path;
        else
            QFile::remove(path);
    }
    return written;
}

} // namespace velto::print
