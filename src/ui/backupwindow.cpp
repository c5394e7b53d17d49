/*
 * A modal window that shows a message while today's snapshot is made. showEvent queues
 * makeSnapshotAndClose once. That method waits so the message is painted, makes the snapshot,
 * keeps the result for succeeded and accepts. runManualBackup opens the window only after
 * askManualBackup agrees, and runAutoBackup only when autoBackupDue says so. Both wait 1000 ms
 * before the snapshot.
 */
#include "backupwindow.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "backup/snapshot.h"
#include "core/appcontext.h"

namespace velto {

BackupWindow::BackupWindow(AppContext &ctx, const QString &message, QWidget *parent, int paintMs,
                           const QString &damagedLayoutFile)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_paintMs(paintMs)
    , m_damagedLayoutFile(damagedLayoutFile)
{
    setObjectName(QStringLiteral("frmBackUp"));
    setWindowTitle(backuptext::caption);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("Lavel"));
    label->setAlignment(Qt::AlignCenter);
    auto *v = new QVBoxLayout(this);
    v->addWidget(label);
    setMinimumWidth(280);
}

void BackupWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // m_started keeps a second show from starting a second snapshot. The zero timer lets the
    // window appear before the work begins.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &BackupWindow::makeSnapshotAndClose);
    }
}

void BackupWindow::makeSnapshotAndClose()
{
    {
        BusyGuard busy(m_ctx.busy);
        waitForPaint(m_paintMs);
    }
    m_succeeded = makeSnapshot(m_ctx, m_damagedLayoutFile);
    // accept closes the window, because reject is overridden to do nothing.
    accept();
}

void runManualBackup(AppContext &ctx, QWidget *parent, const QString &damagedLayoutFile)
{
    if (!askManualBackup(ctx))
        return;
    BackupWindow w(ctx, backuptext::labelManual, parent, 1000, damagedLayoutFile);
    w.exec();
}

void runAutoBackup(AppContext &ctx, QWidget *parent, const QString &damagedLayoutFile)
{
    if (!autoBackupDue(ctx))
        return;
    BackupWindow w(ctx, backuptext::labelAuto, parent, 1000, damagedLayoutFile);
    w.exec();
}

} // namespace velto
