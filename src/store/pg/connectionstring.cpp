/*
 * Reads, masks and rewrites libpq connection strings in both of libpq's forms, and turns a refused
 * connection into the message a user sees. parse chooses the URI reader or the keyword reader from
 * the trimmed text's prefix and fills a map in which a later key replaces an earlier one.
 * serverName, databaseName and classify read that map, and the first two still use whatever was
 * read before a fault. masked works on the raw text instead of the map, so everything but the
 * secret stays as written. withDefaults puts keywords in front of the text, and rewrites a URI as
 * keywords first.
 */
#include "connectionstring.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "core/platform.h"
#include "core/settingskeys.h"
#include "core/settingsstore.h"

namespace velto::connectionstring {

namespace {

// Reads "key = value" pairs. A key runs to '=' or whitespace, and spaces may stand around '='. A
// value is either single-quoted, ending at the next unescaped quote, or bare, ending at
// whitespace. In both forms a backslash takes the next character as it is. Example: "host=a
// dbname='my db' x=\'" gives host "a", dbname "my db" and x "'". Text that is empty or all spaces
// returns true with no values.
bool parseKeywords(const QString &s, QMap<QString, QString> *values, QString *error)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto skipSpace = [&] {
        while (i < n && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            return true;
        const qsizetype keyStart = i;
        while (i < n && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            ++i;
        const QString key = s.mid(keyStart, i - keyStart);
        skipSpace();
        // Refuses a key with no '=' after it, such as "host localhost", and an '=' with nothing
        // before it, such as "=x", where the key comes out empty.
        if (key.isEmpty() || i >= n || s.at(i) != QLatin1Char('=')) {
            *error = QStringLiteral("missing \"=\" after \"%1\"").arg(key);
            return false;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = s.at(i++);
                // In the quoted form, a backslash that ends the text has nothing to escape, so the
                // loop runs out and the value is reported as unterminated.
                if (c == QLatin1Char('\\') && i < n) {
                    value += s.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // "a='abc" reaches the end of the text still inside the quote.
            if (!closed) {
                *error = QStringLiteral("unterminated quoted value of \"%1\"").arg(key);
                return false;
            }
        } else {
            while (i < n && !s.at(i).isSpace()) {
                const QChar c = s.at(i++);
                // In the bare form, a backslash that ends the text is kept as a literal backslash.
                if (c == QLatin1Char('\\') && i < n)
                    value += s.at(i++);
                else
                    value += c;
            }
        }
        // QMap::insert replaces any earlier value, so "dbname=a dbname=b" leaves "b".
        values->insert(key, value);
    }
}

bool isUri(const QString &s)
{
    // Only these two exact, case-sensitive prefixes select the URI reader. Every caller passes
    // trimmed text.
    return s.startsWith(QStringLiteral("postgresql://")) || s.startsWith(QStringLiteral("postgres://"));
}

const QString Hidden = QStringLiteral("****");

// The comparison ignores case, so "PASSWORD=" and "Password=" are hidden as well.
bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// Walks the text as libpq would, copying it but for the password's value;
// where libpq would stop, the walk goes on, so a damaged string hides it too.
QString maskKeywords(const QString &s)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Moves i past one value using the same quoting rules as parseKeywords, without keeping the
    // value. If a quote is never closed, the skip runs to the end of the text, so everything after
    // a damaged quoted password is hidden.
    const auto skipValue = [&] {
        if (i < n && s.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    ++i;
                else if (c == QLatin1Char('\''))
                    break;
            }
        } else {
            while (i < n && !s.at(i).isSpace())
                i += (s.at(i) == QLatin1Char('\\') && i + 1 < n) ? 2 : 1;
        }
    };
    // Whitespace between pairs is copied as it stands, so the masked text keeps the original
    // spacing.
    while (i < n) {
        if (s.at(i).isSpace()) {
            out += s.at(i++);
            continue;
        }
        const qsizetype keyStart = i;
        while (i < n && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            ++i;
        // The key is tested before looking for '=', so a password keyword is recognised even when
        // libpq would refuse what follows it.
        const bool secret = isPasswordKey(s.mid(keyStart, i - keyStart));
        // j looks past spaces for '=' without consuming them. The key, the spaces, the '=' and any
        // spaces after it are all copied verbatim.
        qsizetype j = i;
        while (j < n && s.at(j).isSpace())
            ++j;
        const bool assigned = j < n && s.at(j) == QLatin1Char('=');
        if (assigned) {
            ++j;
            while (j < n && s.at(j).isSpace())
                ++j;
        }
        // Example: "user=a password = 'x y' host=h" becomes "user=a password = **** host=h".
        out += s.mid(keyStart, j - keyStart);
        i = j;
        // "password secret" is refused by libpq; the word is hidden all the same.
        if (!assigned && !secret)
            continue;
        const qsizetype valueStart = i;
        // For "password secret" nothing is assigned, but secret is true, so the word after the key
        // is skipped and replaced by Hidden.
        skipValue();
        out += secret ? Hidden : s.mid(valueStart, i - valueStart);
    }
    return out;
}

QString maskUri(const QString &s)
{
    // isUri has already confirmed that "://" is present, so authority points just past it.
    const qsizetype authority = s.indexOf(QStringLiteral("://")) + 3;
    qsizetype queryAt = s.indexOf(QLatin1Char('?'), authority);
    if (queryAt < 0)
        queryAt = s.size();
    // out holds everything before the query: the scheme, the user information, the hosts and the
    // path.
    QString out = s.left(queryAt);
    // The last "@" before the query ends what may be a password, even one
    // holding a "/" that libpq itself would misread.
    const qsizetype at = out.lastIndexOf(QLatin1Char('@'));
    // Requiring at > authority means an '@' must come after the scheme before it is treated as the
    // end of the user information.
    if (at > authority) {
        const qsizetype colon = out.indexOf(QLatin1Char(':'), authority);
        if (colon >= 0 && colon < at)
            out.replace(colon + 1, at - colon - 1, Hidden);
    }
    if (queryAt < s.size()) {
        // Empty pairs are kept by the split, so the query is rebuilt with its original '&' layout.
        QStringList pairs = s.mid(queryAt + 1).split(QLatin1Char('&'));
        for (QString &pair : pairs) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            // The key is percent-decoded before it is tested, so an encoded spelling of "password"
            // is hidden too. A pair with no '=' is copied unchanged.
            const QString key = QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq).toUtf8());
            if (eq >= 0 && isPasswordKey(key))
                pair = pair.left(eq + 1) + Hidden;
        }
        out += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    return out;
}

QString quotedValue(const QString &value)
{
    // A value made only of characters that are not whitespace, a quote or a backslash is written
    // bare. The empty string does not match the pattern, so it is written as "''".
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\\\\]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString quoted = value;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for the quotes
    // are not doubled again. Example: "a b'c" becomes "'a b\'c'".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool parseUri(const QString &s, QMap<QString, QString> *values, QString *error)
{
    const qsizetype schemeEnd = s.indexOf(QStringLiteral("://"));
    QString rest = s.mid(schemeEnd + 3);
    QString query;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString path;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        path = rest.mid(slash + 1);
        rest.truncate(slash);
    }
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        // left(-1) returns the whole string, so user information without a colon, as in "u@h", is
        // read entirely as the user name.
        values->insert(QStringLiteral("user"), QUrl::fromPercentEncoding(userInfo.left(colon).toUtf8()));
        if (colon >= 0)
            values->insert(QStringLiteral("password"), QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8()));
    }
    if (!rest.isEmpty()) {
        // A host list "h1:5432,[::1]:5433" is read as libpq reads it: the
        // hosts and their ports as two lists.
        QStringList hosts, ports;
        for (const QString &entry : rest.split(QLatin1Char(','))) {
            QString host = entry;
            QString port;
            // A bracketed IPv6 host has its port taken only after the ']'. For other hosts the
            // last ':' starts the port.
            if (host.startsWith(QLatin1Char('['))) {
                const qsizetype close = host.indexOf(QLatin1Char(']'));
                if (close < 0) {
                    *error = QStringLiteral("unterminated IPv6 host address \"%1\"").arg(entry);
                    return false;
                }
                port = host.mid(close + 1);
                host = host.mid(1, close - 1);
                if (!port.isEmpty() && !port.startsWith(QLatin1Char(':'))) {
                    *error = QStringLiteral("unexpected character after IPv6 host address \"%1\"").arg(entry);
                    return false;
                }
                port = port.mid(1);
            } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
                port = host.mid(colon + 1);
                host.truncate(colon);
            }
            hosts << QUrl::fromPercentEncoding(host.toUtf8());
            ports << port;
        }
        // hosts and ports stay the same length, one position per entry. A key is set only when
        // some entry has a value. For example, "h1,h2" sets no port, while "h1:5432,h2" sets the
        // port to "5432,".
        if (!hosts.join(QString()).isEmpty())
            values->insert(QStringLiteral("host"), hosts.join(QLatin1Char(',')));
        if (!ports.join(QString()).isEmpty())
            values->insert(QStringLiteral("port"), ports.join(QLatin1Char(',')));
    }
    if (!path.isEmpty())
        values->insert(QStringLiteral("dbname"), QUrl::fromPercentEncoding(path.toUtf8()));
    if (!query.isEmpty()) {
        // Empty pairs such as "&&" are skipped. A pair with no '=', or with '=' first, is refused.
        for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                *error = QStringLiteral("invalid URI query parameter \"%1\"").arg(pair);
                return false;
            }
            // Query parameters are inserted last, so "?host=x" replaces a host given in the
            // authority part.
            values->insert(QUrl::fromPercentEncoding(pair.left(eq).toUtf8()),
                           QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()));
        }
    }
    return true;
}

} // namespace

QString wardDatabase(const SettingsStore &settings)
{
    // Whitespace is trimmed, so a value made only of spaces counts as empty.
    return settings.value(settingskey::ward::Section, settingskey::ward::Database).trimmed();
}

bool parse(const QString &text, QMap<QString, QString> *values, QString *error)
{
    QString ignored;
    // why refers to a local string when the caller passes no error, so the readers can always
    // write a reason.
    QString &why = error ? *error : ignored;
    // The map is cleared first, so after a failure it holds only what was read before the fault.
    values->clear();
    const QString s = text.trimmed();
    if (isUri(s))
        return parseUri(s, values, &why);
    return parseKeywords(s, values, &why);
}

QString serverName(const QString &text)
{
    // A string libpq refuses still names what it holds before the fault.
    QMap<QString, QString> values;
    parse(text, &values, nullptr);
    // host wins over hostaddr. Blank values are passed over. A host list comes back as written,
    // for example "h1,::1".
    for (const char *key : {"host", "hostaddr"}) {
        const QString v = values.value(QLatin1String(key)).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("localhost");
}

QString databaseName(const QString &text)
{
    QMap<QString, QString> values;
    parse(text, &values, nullptr);
    // The candidates are tried in the order libpq uses for the database name. Example: "host=h
    // user=nurse" with PGDATABASE unset gives "nurse".
    for (const QString &name : {values.value(QStringLiteral("dbname")), qEnvironmentVariable("PGDATABASE"),
                                values.value(QStringLiteral("user")), qEnvironmentVariable("PGUSER")}) {
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    return platform::loginName();
}

QString masked(const QString &text)
{
    const QString s = text.trimmed();
    // The URI masker gets the trimmed text, while the keyword masker walks the text as given,
    // keeping its outer spacing.
    return isUri(s) ? maskUri(s) : maskKeywords(text);
}

QString withDefaults(const QString &text, const QList<QPair<QString, QString>> &defaults)
{
    QString front;
    // Each default is written as "key=value " in front of the text, so a key the ward's text sets
    // itself comes later and wins. Example: defaults with connect_timeout=5 and the text
    // "connect_timeout=20" give "connect_timeout=5 connect_timeout=20", and 20 is used.
    for (const auto &[key, value] : defaults)
        front += key + QLatin1Char('=') + quotedValue(value) + QLatin1Char(' ');
    if (!isUri(text.trimmed()))
        return front + text;
    // The driver hands libpq keywords only (it puts its own in front), so a
    // URI goes as the keywords it stands for, after the defaults.
    QMap<QString, QString> values;
    if (!parse(text, &values, nullptr))
        return text; // libpq refuses it and says so
    QString keywords = front;
    // The map iterates in key order, not in the URI's order. Each key appears only once, so the
    // order does not change what libpq reads.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        keywords += it.key() + QLatin1Char('=') + quotedValue(it.value()) + QLatin1Char(' ');
    return keywords.trimmed();
}

Fault classify(const QString &text, const QString &libpqMessage)
{
    QMap<QString, QString> values;
    if (!parse(text, &values, nullptr))
        return Fault::Unparsable;
    // The server words these in its own language (lc_messages), libpq in
    // the terminal's; the SQLSTATE only when verbose.
    static const QRegularExpression noDatabase(
        QStringLiteral("\\b3D000\\b|database \".*\" does not exist|データベース\".*\"は存在しません"));
    static const QRegularExpression login(QStringLiteral(
        "\\b28P01\\b|\\b28000\\b|authentication failed|認証に失敗しました|pg_hba\\.conf|no password supplied"
        "|role \".*\" does not exist|ロール\".*\"は存在しません|not permitted to log in|ログインが許可されません"));
    static const QRegularExpression unreadable(QStringLiteral(
        "connection info string|接続情報文字列|invalid connection option|接続オプション|invalid URI|不正なURI"
        "|percent-encoded|パーセント符号化|key/value separator|invalid integer value|invalid \\S+ value|の値が不正"));
    // The checks run in a fixed order, and the first match decides. A message that matches none of
    // the patterns counts as Unreachable.
    if (noDatabase.match(libpqMessage).hasMatch())
        return Fault::NoDatabase;
    if (login.match(libpqMessage).hasMatch())
        return Fault::Authentication;
    if (unreadable.match(libpqMessage).hasMatch())
        return Fault::Unparsable;
    return Fault::Unreachable;
}

QString failureMessage(Fault fault, const QString &text)
{
    QString what;
    switch (fault) {
    case Fault::Unreachable:
        what = text::NotReached;
        break;
    case Fault::Authentication:
        what = text::LoginFailed;
        break;
    case Fault::NoDatabase:
        what = text::NoSuchDatabase;
        break;
    case Fault::Unparsable:
        what = text::NotReadable;
        break;
    }
    // Only the fault text, the server and the database go into the message. The '\r' splits the
    // message into two lines.
    return what + QLatin1Char('\r') + text::Where.arg(serverName(text), databaseName(text));
}

QString connectFailure(const QString &text, const QString &libpqMessage)
{
    return failureMessage(classify(text, libpqMessage), text);
}

} // namespace velto::connectionstring
