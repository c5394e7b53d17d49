// Opening the ward database as a start does, against the private test
// server: each way a connection fails is named, a URI is accepted, and a new
// account's lock can always be made.
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

#include "core/settingsstore.h"
#include "core/wardlocation.h"
#include "scratchdatabase.h"
#include "store/pg/connectionstring.h"
#include "store/pg/storechoice.h"
#include "support/files.h"

using namespace velto;
using test::ScratchDatabase;

namespace {

const int Iterations = 1000;

// The test server's socket folder and user, as VELTO_TEST_DATABASE names them.
QMap<QString, QString> server()
{
    QMap<QString, QString> values;
    connectionstring::parse(ScratchDatabase::server(), &values, nullptr);
    return values;
}

std::unique_ptr<WardStore> open(const QString &database, const QString &settingsPath, QString *message)
{
    SettingsStore settings(settingsPath);
    WardLocation where;
    where.database = database;
    return openWardStore(where, settings, message, Iterations);
}

} // namespace

class TestStoreChoice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!ScratchDatabase::server().isEmpty(),
                 "VELTO_TEST_DATABASE is not set: run scripts/test.sh, which starts the private server");
        QVERIFY(server().contains("host"));
    }

    // What the user is told when the start cannot connect: which fault, then
    // the server and the database; nothing is created anywhere.
    void connectionFaultIsNamed_data()
    {
        QTest::addColumn<QString>("database"); // %H: the server's socket folder, %E: an empty folder
        QTest::addColumn<QString>("message");
        const QString where = QStringLiteral("\rサーバー: %H、データベース: velto_test");
        QTest::newRow("no server on the socket")
            << "host=%E dbname=velto_test user=postgres connect_timeout=2"
            << QStringLiteral("サーバーに接続できません。\rサーバー: %E、データベース: velto_test");
        QTest::newRow("no such database") << "host=%H dbname=velto_no_such_ward user=postgres"
                                          << QStringLiteral("データベースが見つかりません。\rサーバー: %H、"
                                                            "データベース: velto_no_such_ward");
        // The socket trusts every role it knows; one it does not know is the
        // login the server refuses.
        QTest::newRow("no such role") << "host=%H dbname=velto_test user=velto_no_such_nurse"
                                      << QStringLiteral("データベースへのログインに失敗しました。") + where;
        QTest::newRow("unknown keyword") << "host=%H dbname=velto_test user=postgres colour=red"
                                         << QStringLiteral("接続文字列を読み取れません。") + where;
        QTest::newRow("unterminated quote, password hidden")
            << "host=%H dbname=velto_test password='secret" << QStringLiteral("接続文字列を読み取れません。") + where;
    }
    void connectionFaultIsNamed()
    {
        QFETCH(QString, database);
        QFETCH(QString, message);
        QTemporaryDir empty, config;
        const QString host = server().value("host");
        database.replace("%H", host).replace("%E", empty.path());
        message.replace("%H", host).replace("%E", empty.path());
        QString shown;
        QVERIFY(!open(database, config.filePath("Quolmar.ini"), &shown));
        QCOMPARE(shown, message);
        QCOMPARE(test::filesUnder(config.path()), QStringList());
    }

    // libpq's other form of the string opens the same ward.
    void uriOpensTheWard()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QMap<QString, QString> values;
        QVERIFY(connectionstring::parse(s.connectionString(), &values, nullptr));
        const QString uri
            = QStringLiteral("postgresql:///%1?host=%2&user=%3")
                  .arg(values.value("dbname"), QString::fromLatin1(QUrl::toPercentEncoding(values.value("host"))),
                       values.value("user"));
        QTemporaryDir config;
        QString message;
        const std::unique_ptr<WardStore> store = open(uri, config.filePath("Quolmar.ini"), &message);
        QVERIFY2(store, qPrintable(message));
        QVERIFY(store->wardSettings());
    }

    // A nurse's very first start on the database store: the ward's keys
    // come from the system-wide file and nothing has made the settings
    // folder, where this account's lock lives. It is made, for its owner only.
    void firstStartOfANewAccountMakesItsLockFolder()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QTemporaryDir home;
        const QString config = home.filePath(".config");
        QString message;
        const std::unique_ptr<WardStore> store = open(s.connectionString(), config + "/Quolmar.ini", &message);
        QVERIFY2(store, qPrintable(message));
        QVERIFY2(store->lock(&message), qPrintable(message));
        store->unlock();
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(config).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0700);
    }
};

QTEST_GUILESS_MAIN(TestStoreChoice)
#include "tst_storechoice.moc"
