/*
 * Works out how the ward board looks for a given window: font and spacing sizes from the rooms
 * area, a readable room-number colour, washed-out snapshot colours, bed captions with names
 * hidden, bed counts, a day's admissions and discharges, the wall clock text, and the board's
 * saved geometry. Every function is free and keeps no state; each reads the BoardModel, events or
 * settings store it is given, and only rememberBoardGeometry writes anything. fitBedCaption
 * measures with QFontMetrics and tries one line at falling sizes, then two lines, then elision.
 */
#include "boardview.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QtMath>
#include <algorithm>

#include "backup/snapshot.h"
#include "boardmodel.h"
#include "core/eradate.h"
#include "core/history.h"
#include "core/settingsstore.h"

namespace velto {

namespace {

// Integer division, so with 30 rooms in 6 columns there are 5 rows of rooms.
constexpr int Rows = BoardModel::RoomCount / BoardModel::RoomColumns;
// Beds stand two to a row, so a room of 8 beds has 4 bed rows.
constexpr int BedRows = BoardModel::BedsPerRoom / 2;
constexpr int NameChars = 4; // full-width characters a bed must hold (longer names are elided)

// Turns one 0–255 sRGB channel into linear light, the first step of WCAG relative luminance.
double linear(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels, from 0 for black to 1 for white.
double luminance(const QColor &c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

} // namespace

BoardMetrics boardMetrics(const QSize &area)
{
    BoardMetrics m;
    m.roomSpacing = 6;
    m.padding = 4;
    m.bedSpacing = 2;
    const int roomWidth = (area.width() - (BoardModel::RoomColumns + 1) * m.roomSpacing) / BoardModel::RoomColumns;
    const int roomHeight = (area.height() - (Rows + 1) * m.roomSpacing) / Rows;
    // A room's height: padding, the number line (1.2 of the text) and four
    // beds (1.3 of the text each) with their spacing.
    const int fixedHeight = 2 * m.padding + (BedRows - 1) * m.bedSpacing;
    // Example for a 1200×800 area: rooms are 193×152, fixedHeight is 14, so byHeight = 138 / 6.4 ≈
    // 21.56.
    const double byHeight = (roomHeight - fixedHeight) / (1.2 + BedRows * 1.3);
    const int bedWidth = (roomWidth - 2 * m.padding - m.bedSpacing) / 2;
    // Each full-width character is taken as one font size wide, with 6 pixels of the bed left
    // over; a bed 91 wide gives 85 / 4 = 21.25.
    const double byWidth = (bedWidth - 6) / double(NameChars);
    // The smaller limit, floored, wins: 21 pixels in the example. A tiny area still gets
    // MinimumBoardFontPixels, so the rooms can then overflow it.
    m.fontPixels = std::max(MinimumBoardFontPixels, int(std::floor(std::min(byHeight, byWidth))));
    m.labelHeight = int(std::ceil(m.fontPixels * 1.2));
    return m;
}

QColor roomNumberColour(const QColor &room)
{
    // Contrast ratios against black (L + 0.05) / 0.05 and white 1.05 / (L + 0.05).
    const double l = luminance(room);
    // Ties go to black. The two ratios meet near L ≈ 0.179; mid-grey (128,128,128) has L ≈ 0.216,
    // so it gets black.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor mutedRoomColour(const QColor &room)
{
    const QColor grey(0xb0, 0xb0, 0xb0);
    // Per channel, one third room and two thirds the fixed grey, truncated by integer division.
    return QColor((room.red() + grey.red() * 2) / 3, (room.green() + grey.green() * 2) / 3,
                  (room.blue() + grey.blue() * 2) / 3);
}

QString shownBedCaption(const BoardModel &model, int bed, bool hideNames)
{
    const QString caption = model.bedCaption(bed);
    // An empty caption stays empty, so a free bed never shows the hidden-name mark.
    if (!hideNames || caption.isEmpty())
        return caption;
    // One character as the user sees it, a surrogate pair included.
    const int first = caption.at(0).isHighSurrogate() && caption.size() > 1 ? 2 : 1;
    // A caption "山田 太郎" becomes "山○○".
    return caption.left(first) + boardtext::HiddenNameMark;
}

QString shownBedTooltip(const BoardModel &model, int bed, bool hideNames)
{
    // The tooltip would show the patient's key, which carries the name, so it is blank when names
    // are hidden.
    return hideNames ? QString() : model.bedEntry(bed);
}

int occupiedBeds(const BoardModel &model)
{
    int n = 0;
    for (int bed = 0; bed < BoardModel::BedCount; ++bed)
        n += model.isOccupied(bed) ? 1 : 0;
    return n;
}

QStringList emptyWardHint(const BoardModel &model, bool mayChange)
{
    // Nothing is shown to a viewer or once any bed is occupied.
    if (!mayChange || occupiedBeds(model) > 0)
        return {};
    QStringList lines;
    bool numbered = false;
    // Stops at the first room that has a number; the numbering hint shows only while no room has
    // one.
    for (int room = 0; room < BoardModel::RoomCount && !numbered; ++room)
        numbered = !model.roomNumber(room).isEmpty();
    if (!numbered)
        lines << boardtext::EmptyWardRoomNumbers;
    lines << boardtext::EmptyWardAdmit;
    return lines;
}

int occupiedBedsInRoom(const BoardModel &model, int room)
{
    int n = 0;
    for (int k = 0; k < BoardModel::BedsPerRoom; ++k)
        n += model.isOccupied(room * BoardModel::BedsPerRoom + k) ? 1 : 0;
    return n;
}

QByteArray rememberedBoardGeometry(const SettingsStore &local)
{
    const QString stored = local.value(displaykey::Section, displaykey::BoardGeometry);
    // Any invalid Base64 aborts the decode, so a damaged value gives an empty array.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

bool rememberBoardGeometry(SettingsStore &local, const QByteArray &geometry)
{
    const QString encoded = QString::fromLatin1(geometry.toBase64());
    // An unchanged value is not written again, and counts as success.
    if (local.value(displaykey::Section, displaykey::BoardGeometry) == encoded)
        return true;
    local.setValue(displaykey::Section, displaykey::BoardGeometry, encoded);
    if (local.commit())
        return true;
    // Dropping the unsaved value keeps the store equal to the file.
    local.reload(); // what did not reach the file is not kept either
    return false;
}

DayMoves movesOn(const QList<HistoryEvent> &events, const QDate &day)
{
    DayMoves moves;
    // Events match by their time text's date prefix, trailing space included; kinds other than the
    // four below, erasure among them, are not counted.
    const QString prefix = day.toString(QStringLiteral("yyyy/MM/dd "));
    for (const HistoryEvent &e : events) {
        if (!e.time.startsWith(prefix))
            continue;
        if (e.kind == historykind::Admission || e.kind == historykind::Readmission)
            ++moves.admitted;
        else if (e.kind == historykind::DischargeKept || e.kind == historykind::DischargeErased)
            ++moves.discharged;
    }
    return moves;
}

QString wallClockText(const QDateTime &now)
{
    // Era date with weekday, a full-width space, then 24-hour time.
    return dateWithWeekday(eraDateOf(now.date())) + QStringLiteral("　") + now.toString(QStringLiteral("HH:mm"));
}

namespace {

int fontPixels(const QFont &font)
{
    // A font set in points reports no pixel size, so QFontInfo gives the size it resolves to.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// Where a line may break: between two characters as the user sees them,
// never inside a surrogate pair or before a combining mark.
QList<int> breakPositions(const QString &text)
{
    QList<int> at;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Boundaries at 0 and at the end are skipped, so every position splits the text into two
    // non-empty parts.
    for (qsizetype p = finder.toNextBoundary(); p > 0 && p < text.size(); p = finder.toNextBoundary())
        at << int(p);
    return at;
}

} // namespace

BedCaptionFit fitBedCaption(const QString &caption, const QFont &font, const QSize &area)
{
    BedCaptionFit fit;
    const int base = fontPixels(font);
    fit.pixelSize = base;
    // With nothing to fit or no room, the result has the base size and no lines.
    if (caption.isEmpty() || base <= 0 || area.width() <= 0 || area.height() <= 0)
        return fit;
    // The size never goes below 70% of the base, rounded up: base 21 gives 15.
    const int smallest = std::max(1, int(std::ceil(base * SmallestBedTextScale)));
    QFont f = font;
    const auto metricsAt = [&f](int px) {
        f.setPixelSize(px);
        return QFontMetrics(f);
    };

    // One line: start from the size the width allows, then step down.
    const int fullWidth = metricsAt(base).horizontalAdvance(caption);
    // Starts near the size that should fit: base 20, text 160 wide, area 100 gives 20·100/160 =
    // 12, plus 1 for rounding, so 13; the loop then steps down.
    int px = fullWidth <= area.width() ? base : std::min(base, int(base * double(area.width()) / fullWidth) + 1);
    for (; px >= smallest; --px) {
        if (metricsAt(px).horizontalAdvance(caption) <= area.width()) {
            fit.pixelSize = px;
            fit.lines = QStringList {caption};
            return fit;
        }
    }

    fit.pixelSize = smallest;
    const QFontMetrics fm = metricsAt(smallest);
    // Two lines are tried only when two line heights fit the bed's height.
    const bool twoLines = 2 * fm.height() <= area.height();
    if (twoLines) {
        // The break that keeps the longer line shortest; after a "・" or a
        // space when that one fits as well.
        int best = -1;
        int bestWidth = 0;
        // The first break after "・" or a space that fits wins at once. Otherwise the narrowest
        // fitting break wins, and "<=" lets a later equal break win, giving the fuller first line.
        for (int at : breakPositions(caption)) {
            const int w = std::max(fm.horizontalAdvance(caption.left(at)), fm.horizontalAdvance(caption.mid(at)));
            if (w > area.width())
                continue;
            // at is at least 1, since breakPositions never returns 0.
            const QChar before = caption.at(at - 1);
            const bool preferred = before == QChar(0x30fb) || before.isSpace();
            if (preferred) {
                best = at;
                break;
            }
            if (best < 0 || w <= bestWidth) { // the fuller first line among equals
                best = at;
                bestWidth = w;
            }
        }
        if (best > 0) {
            // Trimming drops the space left at a break.
            fit.lines = QStringList {caption.left(best).trimmed(), caption.mid(best).trimmed()};
            return fit;
        }
        // Too long for two lines: the first as full as it goes, the rest elided.
        int first = 0;
        // Greedy: the last break whose first part still fits.
        for (int at : breakPositions(caption)) {
            if (fm.horizontalAdvance(caption.left(at)) > area.width())
                break;
            first = at;
        }
        if (first > 0) {
            fit.lines
                = QStringList {caption.left(first), fm.elidedText(caption.mid(first), Qt::ElideRight, area.width())};
            return fit;
        }
    }
    // Reached when even the smallest size needs two lines but the bed is too low, or no first part
    // fits: a single elided line.
    fit.lines = QStringList {fm.elidedText(caption, Qt::ElideRight, area.width())};
    return fit;
}

} // namespace velto
