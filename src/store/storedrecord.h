#pragma once
// A patient's record as the ward keeps it: one "key:value" line per field.
// Both stores keep the same code page 932 lines (a database row holds what
// the file holds, so export and import copy a record unchanged); nothing
// above the stores sees that form.
#include <QByteArray>
#include <QList>
#include <QString>

namespace velto {

struct RecordLine {
    QString key; // three digits
    QString value;
    bool operator==(const RecordLine &o) const { return key == o.key && value == o.value; }
};

// What a stored record says, line by line.
struct RecordReading {
    QList<RecordLine> lines; // every line that reads, in stored order
    QList<int> unreadable;   // 1-based numbers of the lines that do not decode
    // The 1-based number of a line too short to be "key:value": the lines
    // after it are not read. 0 when there is none.
    int tooShort = 0;
};

class StoredRecord {
public:
    StoredRecord() = default;
    // The record of lines in the order given. False, with *error naming
    // the characters, when the ward's code page cannot hold a value.
    static bool fromLines(const QList<RecordLine> &lines, StoredRecord *record, QString *error);
    // For the stores only: the record of what they hold.
    static StoredRecord fromStoredForm(const QByteArray &form) { return StoredRecord(form); }

    // CR LF, LF and a lone CR all end a line (files edited elsewhere);
    // empty lines after the last field are no fault.
    RecordReading read() const;

    bool isEmpty() const { return m_form.isEmpty(); }
    // For the stores only: what they keep, byte for byte. A record moved
    // keeps it whole, its unreadable lines included.
    const QByteArray &storedForm() const { return m_form; }
    bool operator==(const StoredRecord &o) const { return m_form == o.m_form; }
    bool operator!=(const StoredRecord &o) const { return m_form != o.m_form; }

private:
    explicit StoredRecord(QByteArray form)
        : m_form(std::move(form))
    { }
    QByteArray m_form;
};

} // namespace velto
