#pragma once
// What the record window needs from the window that opens it (the board):
// the bed's entry, which day is shown, and what the board knows of its
// other beds. The window tells of a save or a print request by signals.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "store/wardstore.h"

namespace velto {

struct RecordHost {
    QString bedEntry;       // the chosen bed's patient key; empty for a free bed
    bool today = true;      // false while the board shows a snapshot day
    QString snapshotFolder; // the snapshot folder's name when !today
    // False while the board is read-only (its layout did not load whole).
    bool canSave = true;
    // The layout files with the bed naming key, saved in one change with the
    // record. Empty: the record alone is written.
    std::function<bool(const QString &key, WardChange *change)> layoutWithKey;
    // True when the key is the entry of another bed: saving under it would
    // overwrite that patient's record. Empty: no other bed is checked.
    std::function<bool(const QString &key)> keyTakenByOtherBed;
};

} // namespace velto
