#pragma once
// The ward kept as a folder of code page 932 files beside the program:
// "DB" (today's layout, records and facility), "DB/Out" (kept records),
// "BackUp/<era date>" (snapshots). Staff accounts and options are the
// settings file's sections.
#include <memory>

#include "store/wardstore.h"

class QTimer;

namespace velto {

namespace platform {
class InstanceLock;
}

class FolderStore : public WardStore {
public:
    // appDir holds the data folders; lockPath is the run's lock file. A
    // folder the settings name is shared by the login accounts in its group:
    // sharedSettings then keeps the ward's accounts and options, and the
    // folder's DB is never created (it is there, or the share is missing).
    explicit FolderStore(QString appDir, QString lockPath = QString(),
                         std::unique_ptr<SettingsStore> sharedSettings = nullptr);
    ~FolderStore() override;

    bool lock(QString *message) override;
    void unlock() override;
    bool prepare(QString *message) override;
    bool readHistory(QList<HistoryEvent> *events, QString *error) override;
    int unreadableHistoryLines() const override { return m_unreadableHistoryLines; }
    // A named folder gone (an unmounted share, a folder renamed away): no
    // write goes there until it is back, and nothing is made in its place.
    QString unavailableText() const override;
    // One run at a time holds the folder (its lock); the record names its
    // picture's file.
    bool sharedByTerminals() const override { return false; }
    bool keepsPictures() const override { return false; }
    bool keepsRecordFiles() const override { return true; }
    QString dataFolder() const;
    StoredLayout readLayout(const QString &snapshot) override;
    StoreRead readRecord(const RecordRef &ref, StoredRecord *record, QString *error) override;
    bool hasRecord(const RecordRef &ref) override;
    QStringList keptRecords() override;
    bool readPhoto(const RecordRef &ref, const QString &storedPath, QByteArray *bytes) override;
    QString sharedPhotoFolder() const override;
    ChangeResult apply(const WardChange &change, QString *error) override;
    bool hasFacility() override;
    StoreRead readFacility(QByteArray *bytes, QString *error) override;
    ChangeResult writeFacility(const QByteArray &bytes, const std::optional<QByteArray> &expected,
                               QString *error) override;
    QStringList snapshots() override;
    QStringList incompleteSnapshots() override;
    SnapshotCopy takeSnapshot(const QString &day, const QString &keepIfPresent) override;
    bool removeSnapshot(const QString &name, const QList<HistoryEvent> &events, QString *error) override;
    SettingsStore *wardSettings() override;
    // One terminal at a time: the only news is a named folder gone or back,
    // looked for every few seconds while someone listens.
    void setChangeListener(ChangeListener listener) override;
    // Tells the listener when the named folder has gone or come back since
    // the last look; true while it is there.
    bool checkPresence();

    // The file a record is kept in; empty when the key or snapshot name is
    // no plain file name.
    QString recordPath(const RecordRef &ref) const;
    QString folder(const QString &relative) const;

private:
    QString m_appDir;
    QString m_lockPath;
    std::unique_ptr<platform::InstanceLock> m_lock;
    std::unique_ptr<SettingsStore> m_sharedSettings;
    int m_unreadableHistoryLines = 0;
    ChangeListener m_listener;
    std::unique_ptr<QTimer> m_presenceTimer;
    bool m_present = true;
    // The part of a named ward that is gone (the folder, or its DB); empty
    // while it is there or the folder is the program's own.
    QString missingWardFolder() const;
    // True, with *error the message, when the named folder is gone; the
    // listener then hears of it.
    bool refuseWhileGone(QString *error);
    // The snapshot folders as last listed, with BackUp's own stat then: a
    // ward of many years is listed once per start, not at every look.
    struct SnapshotCache {
        bool valid = false;
        qint64 mtimeNs = 0, ctimeNs = 0;
        quint64 inode = 0;
        QStringList names;
        QStringList incomplete; // marked by a backup not completed
        bool operator==(const SnapshotCache &o) const
        {
            return valid == o.valid && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && inode == o.inode;
        }
    } m_snapshotCache;
    void rememberSnapshots(const QStringList &names, const QStringList &incomplete, const SnapshotCache &stamp);
    // Lists BackUp once: its snapshots and those marked incomplete.
    void listSnapshots();
    SnapshotCache backUpStamp() const;
    StoreRead readRecordFile(const RecordRef &ref, QByteArray *bytes, QString *error);
};

} // namespace velto
