#pragma once
// How the board shows the ward, whatever the window's size: the sizes that
// let 30 rooms of 8 beds fill it, the room number's contrast, the snapshot
// day's look, the counts, and the names hidden for privacy.
#include "core/settingskeys.h"
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velto {
class BoardModel;
class SettingsStore;
struct HistoryEvent;

namespace boardtext {
inline const QString WallMode = QStringLiteral("壁掛け表示(&W)");
// "<era date> の記録（閲覧のみ）" over a snapshot day's board.
inline QString snapshotBanner(const QString &eraDate)
{
    return eraDate + QStringLiteral(" の記録（閲覧のみ）");
}
// The census: 在院 N名 / 空床 M床
inline QString occupancy(int occupied, int free)
{
    return QStringLiteral("在院 %1名 / 空床 %2床").arg(occupied).arg(free);
}
// The shown day's admissions and discharges, from the history.
inline QString dayMoves(int admitted, int discharged)
{
    return QStringLiteral("入院 %1名 / 退院 %2名").arg(admitted).arg(discharged);
}
inline const QString DayMovesTip = QStringLiteral("その日の入院（再入院を含む）と退院の数です（履歴から）。");
// A room's occupied beds of its 8.
inline QString roomOccupancy(int occupied, int beds)
{
    return QStringLiteral("%1/%2").arg(occupied).arg(beds);
}
inline const QString HiddenNameMark = QStringLiteral("○○");
// The wall board's way out: the logged-in account's password.
inline const QString LeaveWallCaption = QStringLiteral("壁掛け表示の終了");
inline const QString LeaveWallPrompt = QStringLiteral("%1さんのパスワードを入力してください。");
inline const QString LeaveWallWrong = QStringLiteral("パスワードが間違えています。");
// A wall put up by a restricted account: that nurse or any with full authority.
inline const QString LeaveWallPromptWithId
    = QStringLiteral("%1さん、または全権限のスタッフのログインIDとパスワードを入力してください。");
inline const QString LeaveWallLoginId = QStringLiteral("ログインID");
inline const QString LeaveWallPassword = QStringLiteral("パスワード");
inline const QString LeaveWallNotAllowed = QStringLiteral("壁掛け表示を終了できるのは、%1さんと全権限のスタッフです。");
inline const QString LeaveWallOk = QStringLiteral("OK(&O)");
inline const QString LeaveWallCancel = QStringLiteral("ｷｬﾝｾﾙ(&C)");
// A ward with nobody on it says where to begin.
inline const QString EmptyWardRoomNumbers
    = QStringLiteral("部屋番号を付けるには、ベッドを右クリックして「部屋番号設定」を選びます。");
inline const QString EmptyWardAdmit
    = QStringLiteral("患者を入院させるには、空いているベッドを右クリックして「患者情報編集」を選びます。");
} // namespace boardtext

// Sizes, in pixels, of the board's parts for a rooms area of a given size.
struct BoardMetrics {
    int fontPixels = 0;  // bed names and room numbers
    int labelHeight = 0; // a room's number line, above its beds
    int padding = 0;     // inside a room, around its beds
    int bedSpacing = 0;  // between two beds
    int roomSpacing = 0; // between two rooms, and the area's margin
};

// The largest text for which a room's number line and its four rows of
// beds fit the room's share of area (6 columns, 5 rows), and a bed holds
// four full-width characters; never below the smallest legible size.
BoardMetrics boardMetrics(const QSize &area);
constexpr int MinimumBoardFontPixels = 12;

// Black or white, whichever contrasts more with the room's colour (WCAG
// relative luminance), so a dark room keeps its number readable.
QColor roomNumberColour(const QColor &room);
// A snapshot day's rooms: the colour washed towards grey.
QColor mutedRoomColour(const QColor &room);

// What a bed shows: its caption, or with names hidden the family name's
// first character and "○○" (an empty bed stays empty).
QString shownBedCaption(const BoardModel &model, int bed, bool hideNames);
// What its tooltip shows: the patient's key, nothing with names hidden.
QString shownBedTooltip(const BoardModel &model, int bed, bool hideNames);

int occupiedBeds(const BoardModel &model);
// The lines shown over an empty board of today to an account that may
// change it (how to number the rooms while none has a number, how to
// admit); empty once anyone is admitted, on a past day or for a viewer.
QStringList emptyWardHint(const BoardModel &model, bool mayChange);
int occupiedBedsInRoom(const BoardModel &model, int room);

// How a bed shows a name in area: at the bed's text size if it fits, else
// the largest size down to 70% of it at which it fits one line, else two
// lines at 70% when the bed is high enough, else elided ("…") at 70%.
struct BedCaptionFit {
    int pixelSize = 0;
    QStringList lines; // one or two; empty for an empty caption
};
constexpr double SmallestBedTextScale = 0.7;
BedCaptionFit fitBedCaption(const QString &caption, const QFont &font, const QSize &area);

// A day's admissions (re-admissions included) and discharges, counted from
// the history's events of that day.
struct DayMoves {
    int admitted = 0;
    int discharged = 0;
};
DayMoves movesOn(const QList<HistoryEvent> &events, const QDate &day);
// The wall's clock: "令和08年12月11日（金）　14:05".
QString wallClockText(const QDateTime &now);

// The local preference "[Display] hide_names=1".
namespace displaykey = settingskey::display;

// The board's size and place on this terminal (QWidget::saveGeometry, which
// keeps "maximised" too), in the user's own file; empty when none is kept
// or the kept value is not geometry.
QByteArray rememberedBoardGeometry(const SettingsStore &local);
// False when the file could not be written; nothing else depends on it.
bool rememberBoardGeometry(SettingsStore &local, const QByteArray &geometry);

} // namespace velto
