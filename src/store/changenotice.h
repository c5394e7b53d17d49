#pragma once
// What a change told the other terminals it touched, carried in the
// database notification's payload. A terminal applies just that; a notice
// that cannot say it all, or an empty payload (a terminal of an earlier
// version), means everything.
#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

struct ChangeNotice {
    bool everything = false;
    QList<int> beds;       // whose entry changed
    QList<int> rooms;      // whose number or colour changed
    QStringList records;   // today's or kept records written, moved or removed, by key
    QStringList snapshots; // snapshot days taken or deleted
    bool history = false;  // events were added

    static ChangeNotice all()
    {
        ChangeNotice n;
        n.everything = true;
        return n;
    }
    bool isEmpty() const
    {
        return !everything && beds.isEmpty() && rooms.isEmpty() && records.isEmpty() && snapshots.isEmpty() && !history;
    }
    // Whether the board's date list may differ now.
    bool touchesSnapshots() const { return everything || !snapshots.isEmpty(); }
    // Another notice folded in, as for notices held back while the user decides.
    void merge(const ChangeNotice &other);

    // The payload for pg_notify: compact JSON in UTF-8 within maxBytes, else
    // the one that means everything.
    QString payload(int maxBytes = PayloadLimit) const;
    static ChangeNotice fromPayload(const QString &payload);

    // PostgreSQL refuses a payload of 8000 bytes or more.
    static constexpr int PayloadLimit = 7999;
};

} // namespace velto
