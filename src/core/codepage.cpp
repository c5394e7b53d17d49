#include "codepage.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velto::textfile {

namespace {

// ICU's CP932 table. "Shift_JIS" would reach a different, stricter table
// that lacks the NEC and IBM extensions Windows writes.
constexpr const char *kCodec = "windows-31j";

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Characters typed by Linux input methods -> the CP932 code point Windows
// would have stored for the same key.
QString mapInputMethodChars(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        switch (c.unicode()) {
        case 0x301C:
            c = QChar(0xFF5E);
            break; // wave dash -> fullwidth tilde
        case 0x2212:
            c = QChar(0xFF0D);
            break; // minus -> fullwidth hyphen-minus
        case 0x2016:
            c = QChar(0x2225);
            break; // double vertical line -> parallel to
        case 0x00A2:
            c = QChar(0xFFE0);
            break; // cent
        case 0x00A3:
            c = QChar(0xFFE1);
            break; // pound
        case 0x00AC:
            c = QChar(0xFFE2);
            break; // not sign
        default:
            break;
        }
    }
    return s;
}

// A fresh converter per call: Qt's ICU path keeps state (and after a move
// stops reporting errors), so converters are never kept, moved or copied.
bool encodeRaw(const QString &text, QByteArray *out)
{
    QStringEncoder enc(kCodec, QStringConverter::Flag::Stateless);
    if (!enc.isValid())
        return false;
    QByteArray bytes = enc.encode(text); // lazy: materialise before hasError()
    if (enc.hasError())
        return false;
    *out = bytes;
    return true;
}

bool decodeRaw(const QByteArray &bytes, QString *out)
{
    QStringDecoder dec(kCodec, QStringConverter::Flag::Stateless);
    if (!dec.isValid())
        return false;
    QString text = dec.decode(bytes);
    if (dec.hasError())
        return false;
    *out = text;
    return true;
}

// A character the code page can hold encodes without error and decodes back
// to itself; anything else (including a silent best-fit substitution) fails.
bool holdable(const QString &ch)
{
    QByteArray bytes;
    QString back;
    return encodeRaw(ch, &bytes) && decodeRaw(bytes, &back) && back == ch;
}

// A character as the user is shown it: itself and its code point, since the
// UI font may have no glyph for it; invisible ones by their code point only.
QString displayName(const QString &ch)
{
    const char32_t cp = ch.size() == 2 && ch.at(0).isHighSurrogate() && ch.at(1).isLowSurrogate()
                            ? QChar::surrogateToUcs4(ch.at(0), ch.at(1))
                            : ch.at(0).unicode();
    const QString codePoint = QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper();
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return codePoint;
    default:
        return ch + QStringLiteral("（") + codePoint + QStringLiteral("）");
    }
}

// The distinct characters of text the code page cannot hold, in order of
// first appearance.
QStringList unholdableChars(const QString &text)
{
    QStringList found;
    QSet<QString> checked;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QString ch = text.mid(i, len);
        i += len;
        if (checked.contains(ch))
            continue;
        checked.insert(ch);
        if (!holdable(ch))
            found.append(displayName(ch));
    }
    return found;
}

} // namespace

QString mapTypedCharacters(const QString &text)
{
    return mapInputMethodChars(text);
}

bool converterUsable(QString *why)
{
    QStringDecoder dec(kCodec, QStringConverter::Flag::Stateless);
    QStringEncoder enc(kCodec, QStringConverter::Flag::Stateless);
    if (!dec.isValid() || !enc.isValid()) {
        setError(why, QStringLiteral("文字コード変換（コードページ932）を利用できません。"));
        return false;
    }
    const QString tilde = dec.decode(QByteArray("\x81\x60"));
    if (dec.hasError() || tilde != QString(QChar(0xFF5E))) {
        setError(why, QStringLiteral("文字コード変換（コードページ932）の対応表が正しくありません。"));
        return false;
    }
    return true;
}

bool encode(const QString &text, QByteArray *out, QString *error)
{
    const QString mapped = mapInputMethodChars(text);
    QByteArray bytes;
    QString back;
    // Whole-text round trip first; the per-character search only runs when
    // something is wrong, to name the offending characters.
    if (encodeRaw(mapped, &bytes) && decodeRaw(bytes, &back) && back == mapped) {
        if (out)
            *out = bytes;
        return true;
    }
    const QStringList bad = unholdableChars(mapped);
    if (bad.isEmpty())
        setError(error, QStringLiteral("文字コードの変換に失敗しました。"));
    else
        setError(error, QStringLiteral("次の文字は保存できません：") + bad.join(QStringLiteral("、"))
                            + QLatin1Char('\r') + QStringLiteral("別の文字に置き換えてから保存してください。"));
    return false;
}

bool decode(const QByteArray &bytes, QString *out, QString *error)
{
    QString text;
    if (!decodeRaw(bytes, &text)) {
        setError(error, QStringLiteral("読み取れない文字が含まれています（文字コードが正しくありません）。"));
        return false;
    }
    if (out)
        *out = text;
    return true;
}

bool decodeQuietly(const QByteArray &bytes, QString *out)
{
    return decodeRaw(bytes, out);
}

QString unholdableCharacters(const QString &text)
{
    const QString mapped = mapInputMethodChars(text);
    QByteArray bytes;
    QString back;
    if (encodeRaw(mapped, &bytes) && decodeRaw(bytes, &back) && back == mapped)
        return QString();
    return unholdableChars(mapped).join(QStringLiteral("、"));
}

QString fieldRefusal(const QString &fieldName, const QString &value)
{
    const QString chars = unholdableCharacters(value);
    if (chars.isEmpty())
        return QString();
    return fieldName + QStringLiteral("に保存できない文字があります。") + QLatin1Char('\r')
           + QStringLiteral("次の文字は保存できません：") + chars + QLatin1Char('\r')
           + QStringLiteral("別の文字に置き換えてから保存してください。");
}

} // namespace velto::textfile
