#pragma once
// A record field's length limit as the user meets it: what stays of an edit
// that went past it, and what the window's status line says.
#include <QString>

namespace velto {

namespace recordtext {
// %1: the characters the field holds.
inline const QString InputCut = QStringLiteral("%1文字を超えた部分は入力されませんでした。");
// %1: the characters still free in the focused field.
inline const QString CharactersLeft = QStringLiteral("残り%1文字");
} // namespace recordtext

// The field shows how much is left once this few characters remain.
inline constexpr int kCharactersLeftShown = 5;

struct LimitedEdit {
    QString text;
    int cursor = 0;
    int cut = 0; // characters left out
};

// An edit left `text` with the cursor after what was typed or pasted: keeps
// at most `limit` characters by leaving out the end of that input, as a
// box's own limit does, never half of a surrogate pair.
LimitedEdit keepWithinLimit(const QString &text, int cursor, int limit);

// The status line while a field of `limit` characters holds `length`: the
// characters left once few remain, otherwise nothing. No limit: nothing.
QString charactersLeftNotice(int length, int limit);

} // namespace velto
