#pragma once
// Which bed the arrow keys go to: the nearest bed in that direction as the
// beds are drawn, across rooms and room rows alike.
#include <QList>
#include <QRect>

namespace velto {

enum class BedStep { Left, Right, Up, Down };

// beds[i] is bed i's rectangle, all in one coordinate system; an empty
// rectangle is a bed not shown, never gone to. A bed lies in the direction
// when its centre is past the edge of from on that side. Beds that share
// some of from's row (for Left and Right) or column (for Up and Down) come
// first, the nearest of them; without one, the nearest bed that way.
// Returns -1 when no bed lies that way or from is not shown.
int neighbourBed(const QList<QRect> &beds, int from, BedStep step);

} // namespace velto
