// The lock in the data folder: one run per folder, whoever starts it and
// from wherever; a dead run's lock on this computer is broken, another
// computer's never.
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform.h"
#include "core/startup.h"

using namespace velto;

namespace {

// Who holds the lock before the second start. The rows store it as an int, and
// secondStartOnOneFolder casts it back to choose how the lock is made.
enum class Holder {
    ThisProcess,
    ChildSameAccount,
    ChildOtherAccount,
    ChildKilled,
    OtherComputer,
    OtherComputerWithId,
    OtherComputerWithAccount
};

// A run of Velto in a child process, started with its own HOME and runtime
// folder when it stands for another account.
class ChildRun {
public:
    // Forks a child that takes the lock on dataFolder, reports the outcome through a pipe and
    // stays alive until killed, so the parent faces a live holder in another process. An empty
    // home keeps the parent's environment.
    ChildRun(const QString &dataFolder, const QString &home)
    {
        int fds[2];
        // If pipe fails, m_pid stays -1, so held() is false and kill() does nothing.
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        // The child writes one byte, y or n. The parent blocks in read until that byte arrives, so
        // held() is settled before the constructor returns.
        if (m_pid == 0) {
            ::close(fds[0]);
            // Another HOME and runtime folder make the child look like a run under another
            // account, while the lock path still comes from the shared data folder.
            if (!home.isEmpty()) {
                qputenv("HOME", QFile::encodeName(home));
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home));
            }
            platform::InstanceLock lock(platform::instanceLockPath(dataFolder));
            const char held = lock.acquire() ? 'y' : 'n';
            // Exit code 2 leaves the parent's read without a byte, so held() stays false.
            if (::write(fds[1], &held, 1) != 1)
                ::_exit(2);
            // The child never returns into the test runner; pause keeps it, and its lock, alive
            // until kill sends SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char held = 'n';
        m_held = m_pid > 0 && ::read(fds[0], &held, 1) == 1 && held == 'y';
        ::close(fds[0]);
    }
    ~ChildRun() { kill(); }
    bool held() const { return m_held; }
    // kill -9, and reaped: a zombie still counts as a running process.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Setting -1 makes a second call, such as the destructor's after an explicit kill, do
        // nothing.
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// Gives an empty array when the file cannot be opened, so a missing lock file compares equal to an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void secondStartOnOneFolder_data()
    {
        QTest::addColumn<int>("holder");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("message");
        const QString running = QStringLiteral("既に起動しています。");
        // A run of this version names its computer and account, even here:
        // in a folder shared by a group it is often another account.
        const QString here
            = running + QStringLiteral("\r（%1、%2）").arg(QSysInfo::machineHostName(), platform::loginName());
        QTest::newRow("this process") << int(Holder::ThisProcess) << false << here;
        QTest::newRow("another run, same account") << int(Holder::ChildSameAccount) << false << here;
        QTest::newRow("another account, own HOME") << int(Holder::ChildOtherAccount) << false << here;
        // A holder killed with SIGKILL and reaped leaves its lock behind on this computer; the
        // second start takes it over and shows no message.
        QTest::newRow("a run killed with -9") << int(Holder::ChildKilled) << true << QString();
        QTest::newRow("another computer")
            << int(Holder::OtherComputer) << false << running + QStringLiteral("\r（ward-pc-2）");
        QTest::newRow("another computer, with its machine id")
            << int(Holder::OtherComputerWithId) << false << running + QStringLiteral("\r（ward-pc-2）");
        QTest::newRow("another computer, with its account")
            << int(Holder::OtherComputerWithAccount) << false << running + QStringLiteral("\r（ward-pc-2、nurse2）");
    }

    void secondStartOnOneFolder()
    {
        QFETCH(int, holder);
        QFETCH(bool, started);
        QFETCH(QString, message);
        QTemporaryDir data;
        QTemporaryDir otherHome;
        QFile::setPermissions(otherHome.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString lockPath = platform::instanceLockPath(data.path());

        std::unique_ptr<platform::InstanceLock> first;
        std::unique_ptr<ChildRun> child;
        // Each case leaves the lock held in a different way. The live child cases keep their child
        // in child until the test ends, so the lock is still held during the second start.
        switch (Holder(holder)) {
        case Holder::ThisProcess:
            first = std::make_unique<platform::InstanceLock>(lockPath);
            QVERIFY(first->acquire());
            break;
        case Holder::ChildSameAccount:
        case Holder::ChildKilled:
            child = std::make_unique<ChildRun>(data.path(), QString());
            QVERIFY(child->held());
            if (Holder(holder) == Holder::ChildKilled)
                child->kill();
            break;
        case Holder::ChildOtherAccount:
            child = std::make_unique<ChildRun>(data.path(), otherHome.path());
            QVERIFY(child->held());
            break;
        case Holder::OtherComputer:
        case Holder::OtherComputerWithId:
        case Holder::OtherComputerWithAccount: {
            // Our own process number, on another computer: alive or not
            // here says nothing about it there. A year old: age breaks nothing.
            QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + "\nVelto\nward-pc-2\n";
            // The two WithId-style rows add two lines after the host name, and the account row
            // then adds an account line.
            if (Holder(holder) != Holder::OtherComputer)
                text += "0123456789abcdef0123456789abcdef\nfedcba98-7654-3210-fedc-ba9876543210\n";
            if (Holder(holder) == Holder::OtherComputerWithAccount)
                text += "account=nurse2\n";
            QFile f(lockPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            // setFileTime works only on an open file, hence the reopen. The year-old time shows
            // that an old modification time alone does not let the second start break the lock.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addYears(-1), QFileDevice::FileModificationTime));
            f.close();
            break;
        }
        }
        // A snapshot taken before the second start, compared afterwards when only a written lock
        // file stood there.
        const QByteArray lockBefore = readAll(lockPath);

        platform::InstanceLock second(lockPath);
        QString shown;
        QCOMPARE(lockDataFolder(second, &shown), started);
        QCOMPARE(shown, message);
        // Only the other-computer rows get here: they expect no start, and they create neither
        // first nor child.
        if (!started && !first && !child)
            QCOMPARE(readAll(lockPath), lockBefore); // another computer's lock stays as it was
    }

    void lockThatCannotBeMadeIsNotARunningInstance()
    {
        QTemporaryDir dir;
        // A file where the program folder belongs: nothing can be created in it.
        const QString folder = dir.filePath("Velto");
        // A plain file where the folder should be makes every path below it impossible to create.
        // acquire then fails for a reason other than a running holder, and lockDataFolder must
        // name the lock file instead of reporting a running instance.
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        platform::InstanceLock lock(platform::instanceLockPath(folder));
        QString shown;
        QVERIFY(!lockDataFolder(lock, &shown));
        QCOMPARE(shown, QStringLiteral("ロックファイルを作成できません。\r") + platform::instanceLockPath(folder));
    }

    void lockFileModeFollowsFolder_data()
    {
        QTest::addColumn<bool>("groupShared");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        // In a setgid group folder the lock file is 0660 whatever the umask. Under umask 077 the
        // umask alone would leave 0600.
        QTest::newRow("group-shared folder, umask 022") << true << 022 << 0660;
        QTest::newRow("group-shared folder, umask 077") << true << 077 << 0660;
        QTest::newRow("own folder, umask 077") << false << 077 << 0600;
    }

    void lockFileModeFollowsFolder()
    {
        QFETCH(bool, groupShared);
        QFETCH(int, umask);
        QFETCH(int, mode);
        QTemporaryDir data;
        // 02770 is setgid plus full access for owner and group; 0700 is owner only.
        QVERIFY(::chmod(QFile::encodeName(data.path()).constData(), groupShared ? 02770 : 0700) == 0);
        // umask is process-wide, so it covers only acquire.
        const mode_t old = ::umask(mode_t(umask));
        platform::InstanceLock lock(platform::instanceLockPath(data.path()));
        const bool held = lock.acquire();
        ::umask(old);
        // The umask is put back before this check, because a failing QVERIFY returns at once and
        // would leave it changed for the later tests.
        QVERIFY(held);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(lock.path()).constData(), &st) == 0);
        // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
