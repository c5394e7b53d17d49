/*
 * Picks the bed that an arrow key moves to, from the drawn rectangles alone. Each rectangle is
 * split into a span along the step's axis and a span across it. neighbourBed keeps only the beds
 * whose centre lies past from's edge and ranks them by a score tuple, lowest first.
 */
#include "bedneighbour.h"

#include <algorithm>
#include <tuple>

namespace velto {

namespace {

// A rectangle's extent on one axis: [low, high).
struct Span {
    int low;
    int high;
};

Span along(const QRect &r, bool horizontal)
{
    return horizontal ? Span {r.left(), r.left() + r.width()} : Span {r.top(), r.top() + r.height()};
}

} // namespace

int neighbourBed(const QList<QRect> &beds, int from, BedStep step)
{
    if (from < 0 || from >= beds.size() || beds.at(from).isEmpty())
        return -1;
    const bool horizontal = step == BedStep::Left || step == BedStep::Right;
    const bool forward = step == BedStep::Right || step == BedStep::Down;
    const QRect &origin = beds.at(from);
    const Span main = along(origin, horizontal);
    const Span cross = along(origin, !horizontal);
    // Twice the centre, so that halves stay whole.
    const auto centre2 = [](const Span &s) { return s.low + s.high; };

    int best = -1;
    std::tuple<int, int, int> bestScore;
    for (int bed = 0; bed < beds.size(); ++bed) {
        const QRect &r = beds.at(bed);
        if (bed == from || r.isEmpty())
            continue;
        const Span m = along(r, horizontal);
        const Span c = along(r, !horizontal);
        const int c2 = centre2(m);
        // Centres are compared doubled. For example, when from spans x 0 to 100 and the step is
        // Right, a bed needs c2 above 198, so a bed spanning 100 to 140 (c2 240) qualifies.
        if (forward ? c2 <= 2 * main.high - 2 : c2 >= 2 * main.low)
            continue; // its centre is not past from's edge
        const int gap = std::max(0, forward ? m.low - main.high : main.low - m.high);
        const int overlap = std::min(c.high, cross.high) - std::max(c.low, cross.low);
        const int offset = std::abs(centre2(c) - centre2(cross));
        // Beds that overlap from across the axis score 0 first and rank by gap; the others rank by
        // gap plus centre offset. Ties go by offset, then by the lower index, because only a
        // strictly smaller score replaces the best.
        const std::tuple<int, int, int> score {overlap > 0 ? 0 : 1, overlap > 0 ? gap : gap + offset, offset};
        if (best < 0 || score < bestScore) {
            best = bed;
            bestScore = score;
        }
    }
    return best;
}

} // namespace velto
