/*
 * Packs a ChangeNotice into compact JSON for the notification payload, reads it back, and folds
 * notices together. Reading is strict: a parse error, another version, or any field of the wrong
 * type gives all(), so a receiver reloads more rather than less. payload switches to the all()
 * form when the JSON would not fit maxBytes.
 */
#include "changenotice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace velto {

namespace {

// The payload's format; a notice of any other reads as everything.
constexpr int NoticeVersion = 1;

// Appends only values not already present, so repeated merges keep each bed, room or key once, in
// order of first arrival.
template <class T> void addAll(QList<T> &to, const QList<T> &from)
{
    for (const T &v : from) {
        if (!to.contains(v))
            to << v;
    }
}

// A missing key is an empty list. A non-array, or any element that is not a whole number (1.5 or a
// string), refuses the whole notice.
bool readNumbers(const QJsonValue &value, QList<int> *out)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isDouble() || v.toDouble() != double(v.toInt()))
            return false;
        *out << v.toInt();
    }
    return true;
}

// Same rules as readNumbers, but every element must be a string.
bool readTexts(const QJsonValue &value, QStringList *out)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isString())
            return false;
        *out << v.toString();
    }
    return true;
}

} // namespace

// Flags combine by OR and lists by union. After merging all(), everything is set, and payload then
// writes only "all".
void ChangeNotice::merge(const ChangeNotice &other)
{
    everything = everything || other.everything;
    addAll(beds, other.beds);
    addAll(rooms, other.rooms);
    addAll(records, other.records);
    addAll(snapshots, other.snapshots);
    history = history || other.history;
}

QString ChangeNotice::payload(int maxBytes) const
{
    // "v" is always written, and fromPayload rejects any other value.
    QJsonObject o {{QStringLiteral("v"), NoticeVersion}};
    // An everything notice writes no lists, since they would tell the receiver nothing more.
    if (everything) {
        o.insert(QStringLiteral("all"), true);
    } else {
        auto numbers = [](const QList<int> &list) {
            QJsonArray a;
            for (const int n : list)
                a << n;
            return a;
        };
        // Empty lists and a false history are omitted; the reader treats a missing key as empty or
        // false.
        if (!beds.isEmpty())
            o.insert(QStringLiteral("beds"), numbers(beds));
        if (!rooms.isEmpty())
            o.insert(QStringLiteral("rooms"), numbers(rooms));
        if (!records.isEmpty())
            o.insert(QStringLiteral("records"), QJsonArray::fromStringList(records));
        if (!snapshots.isEmpty())
            o.insert(QStringLiteral("snapshots"), QJsonArray::fromStringList(snapshots));
        if (history)
            o.insert(QStringLiteral("history"), true);
    }
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // When the JSON is too large, the all() notice is encoded instead. Its everything flag makes
    // this check pass on that second call, so the call does not recurse further.
    if (json.size() <= maxBytes || everything)
        return QString::fromUtf8(json);
    return all().payload(maxBytes);
}

ChangeNotice ChangeNotice::fromPayload(const QString &payload)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    // An empty payload also fails to parse and lands here, meaning everything.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return all();
    const QJsonObject o = doc.object();
    // A missing "v" reads as 0, which is not NoticeVersion.
    if (o.value(QStringLiteral("v")).toInt() != NoticeVersion || o.value(QStringLiteral("all")).toBool())
        return all();
    ChangeNotice n;
    const QJsonValue history = o.value(QStringLiteral("history"));
    // A single field of the wrong type makes the whole notice mean everything instead of being
    // half read.
    if (!readNumbers(o.value(QStringLiteral("beds")), &n.beds)
        || !readNumbers(o.value(QStringLiteral("rooms")), &n.rooms)
        || !readTexts(o.value(QStringLiteral("records")), &n.records)
        || !readTexts(o.value(QStringLiteral("snapshots")), &n.snapshots)
        || !(history.isUndefined() || history.isBool()))
        return all();
    // A missing history reads as false.
    n.history = history.toBool();
    // A notice that names nothing tells of a change all the same.
    return n.isEmpty() ? all() : n;
}

} // namespace velto
