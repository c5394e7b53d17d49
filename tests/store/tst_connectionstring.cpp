#include <QTemporaryDir>
#include <QtTest>

#include "core/settingsstore.h"
#include "store/pg/connectionstring.h"

using namespace velto;

using Values = QMap<QString, QString>;

class TestConnectionString : public QObject {
    Q_OBJECT
private slots:
    void parsesAsLibpqDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::newRow("keywords") << QStringLiteral("host=db1 dbname=ward user=nurse")
                                  << Values {{"host", "db1"}, {"dbname", "ward"}, {"user", "nurse"}};
        QTest::newRow("spaces around =") << QStringLiteral("  host = db1   port= 5433 ")
                                         << Values {{"host", "db1"}, {"port", "5433"}};
        QTest::newRow("quoted with escapes")
            << QStringLiteral("dbname='病棟 3' options='-c search_path=a\\'b' sslmode=require")
            << Values {{"dbname", "病棟 3"}, {"options", "-c search_path=a'b"}, {"sslmode", "require"}};
        QTest::newRow("empty quoted value")
            << QStringLiteral("host='' dbname=w") << Values {{"host", ""}, {"dbname", "w"}};
        QTest::newRow("later keyword wins") << QStringLiteral("dbname=a dbname=b") << Values {{"dbname", "b"}};
        QTest::newRow("URI") << QStringLiteral("postgresql://nurse@db1.ward.local:5433/ward?sslmode=verify-full"
                                               "&connect_timeout=5")
                             << Values {{"user", "nurse"},  {"host", "db1.ward.local"}, {"port", "5433"},
                                        {"dbname", "ward"}, {"sslmode", "verify-full"}, {"connect_timeout", "5"}};
        QTest::newRow("URI, socket folder") << QStringLiteral("postgres:///ward?host=%2Frun%2Fpostgresql")
                                            << Values {{"dbname", "ward"}, {"host", "/run/postgresql"}};
        QTest::newRow("URI, password") << QStringLiteral("postgresql://u:p%40ss@h/d")
                                       << Values {{"user", "u"}, {"password", "p@ss"}, {"host", "h"}, {"dbname", "d"}};
        QTest::newRow("URI, host list") << QStringLiteral("postgresql://h1:5432,h2:5433/d")
                                        << Values {{"host", "h1:5432,h2:5433"}, {"dbname", "d"}};
        QTest::newRow("empty") << QString() << Values {};
    }
    void parsesAsLibpqDoes()
    {
        QFETCH(QString, text);
        QFETCH(Values, values);
        Values parsed;
        QString error;
        QVERIFY2(connectionstring::parse(text, &parsed, &error), qPrintable(error));
        QCOMPARE(parsed, values);
    }

    void refusesWhatLibpqRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no =") << QStringLiteral("host db1");
        QTest::newRow("keyword alone at the end") << QStringLiteral("host=db1 dbname");
        QTest::newRow("unterminated quote") << QStringLiteral("dbname='ward");
        QTest::newRow("= without keyword") << QStringLiteral("=ward");
    }
    void refusesWhatLibpqRefuses()
    {
        QFETCH(QString, text);
        Values parsed;
        QString error;
        QVERIFY(!connectionstring::parse(text, &parsed, &error));
        QVERIFY(!error.isEmpty());
    }

    // What the start-up message names: the server, never the password.
    void serverNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("server");
        QTest::newRow("host") << QStringLiteral("host=db1.ward.local dbname=w password=secret")
                              << QStringLiteral("db1.ward.local");
        QTest::newRow("hostaddr only") << QStringLiteral("hostaddr=10.0.0.5 dbname=w") << QStringLiteral("10.0.0.5");
        QTest::newRow("socket folder") << QStringLiteral("host=/tmp/pg dbname=w") << QStringLiteral("/tmp/pg");
        QTest::newRow("URI with password") << QStringLiteral("postgresql://u:secret@db2/w") << QStringLiteral("db2");
        QTest::newRow("none given") << QStringLiteral("dbname=w") << QStringLiteral("localhost");
        QTest::newRow("unparsable") << QStringLiteral("host='db1 password=secret") << QStringLiteral("localhost");
    }
    void serverNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, server);
        QCOMPARE(connectionstring::serverName(text), server);
        QCOMPARE(connectionstring::text::Unreachable.arg(connectionstring::serverName(text)),
                 QStringLiteral("サーバーに接続できません。\r") + server);
    }

    void settingChoosesTheStore_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("database");
        QTest::newRow("absent: folder") << false << QString() << QString();
        QTest::newRow("empty: folder") << true << QString() << QString();
        QTest::newRow("blank: folder") << true << QStringLiteral("   ") << QString();
        QTest::newRow("set") << true << QStringLiteral(" host=db1 dbname=w ") << QStringLiteral("host=db1 dbname=w");
    }
    void settingChoosesTheStore()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, database);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("Quolmar.conf")));
        if (present)
            settings.setValue(QStringLiteral("Ward"), QStringLiteral("database"), stored);
        QCOMPARE(connectionstring::wardDatabase(settings), database);
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
