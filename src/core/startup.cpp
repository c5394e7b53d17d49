/*
 * Builds the startup messages, each a fixed Japanese sentence, a carriage return and its detail (a
 * path, a reason, or who holds the lock). It also takes the data folder's lock and turns a refusal
 * into one of those messages, and supplies the settings written on the first start.
 */
#include "startup.h"

#include <QDir>

#include "core/settingskeys.h"
#include "platform.h"

namespace velto {

namespace startuptext {

// Only the parts given are named, joined by 、 inside full-width brackets. Computer "PC1" with no
// account gives the sentence, a CR and （PC1）; with both empty the sentence stands alone.
QString alreadyRunning(const QString &computer, const QString &account)
{
    const QString text = QStringLiteral("既に起動しています。");
    if (computer.isEmpty() && account.isEmpty())
        return text;
    QStringList who;
    for (const QString &part : {computer, account}) {
        if (!part.isEmpty())
            who << part;
    }
    return text + QLatin1Char('\r') + QStringLiteral("（") + who.join(QStringLiteral("、")) + QStringLiteral("）");
}

QString lockNotCreated(const QString &lockPath)
{
    return QStringLiteral("ロックファイルを作成できません。") + QLatin1Char('\r') + QDir::toNativeSeparators(lockPath);
}

QString settingsUnreadable(const QString &settingsPath)
{
    return QStringLiteral("設定ファイルを読み込めません。") + QLatin1Char('\r')
           + QDir::toNativeSeparators(settingsPath);
}

QString changeNotCompleted(const QString &why)
{
    return QStringLiteral("前回中断された保存を完了できませんでした。") + QLatin1Char('\r') + why;
}

} // namespace startuptext

bool lockDataFolder(platform::InstanceLock &lock, QString *message)
{
    if (lock.acquire())
        return true;
    // Without a place for the message, the lock is not asked why it refused.
    if (!message)
        return false;
    // A lock that could not be made is told apart first; only otherwise is the folder held by
    // another run.
    if (lock.couldNotCreate()) {
        *message = startuptext::lockNotCreated(lock.path());
        return false;
    }
    // A lock of an older version names only its computer.
    const QString account = lock.holderAccount();
    *message = account.isEmpty() ? startuptext::alreadyRunning(lock.otherComputer())
                                 : startuptext::alreadyRunning(lock.holderComputer(), account);
    return false;
}

const QList<SettingDefault> &firstStartSettings()
{
    // Built once and handed out by reference; callers write the values in this order.
    static const QList<SettingDefault> list {
        {settingskey::pass::Section, settingskey::pass::Count, QStringLiteral("1")},
        {settingskey::pass::Section, QStringLiteral("user1"), QStringLiteral("Administrator,2,管理者,Brellowinster")},
        {settingskey::option::Section, settingskey::option::BackupOnOff, QStringLiteral("1")},
        {settingskey::option::Section, settingskey::option::BackupOffTime, QStringLiteral("2")},
        {settingskey::option::Section, settingskey::option::SkipSplash, QStringLiteral("0")},
    };
    return list;
}

} // namespace velto
