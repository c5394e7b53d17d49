#include "fieldlimit.h"

#include <algorithm>

namespace velto {

LimitedEdit keepWithinLimit(const QString &text, int cursor, int limit)
{
    LimitedEdit kept {text, std::clamp(cursor, 0, int(text.size())), 0};
    if (limit <= 0 || text.size() <= limit)
        return kept;
    int excess = int(text.size()) - limit;
    // The input ends at the cursor; what it pushed past the limit goes.
    int from = kept.cursor - excess;
    if (from < 0)
        from = int(text.size()) - excess; // too long before the edit: the end goes
    if (from > 0 && text.at(from - 1).isHighSurrogate()) {
        --from; // a character whole or not at all
        ++excess;
    }
    kept.text.remove(from, excess);
    kept.cut = excess;
    if (kept.cursor > from)
        kept.cursor = std::max(from, kept.cursor - excess);
    return kept;
}

QString charactersLeftNotice(int length, int limit)
{
    if (limit <= 0)
        return QString();
    const int left = std::max(0, limit - length);
    return left <= kCharactersLeftShown ? recordtext::CharactersLeft.arg(left) : QString();
}

} // namespace velto
