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
                                        << Values {{"host", "h1,h2"}, {"port", "5432,5433"}, {"dbname", "d"}};
        QTest::newRow("URI, host list, one port") << QStringLiteral("postgresql://h1,h2:5433/d")
                                                  << Values {{"host", "h1,h2"}, {"port", ",5433"}, {"dbname", "d"}};
        QTest::newRow("URI, IPv6 host") << QStringLiteral("postgresql://[::1]:5433/d")
                                        << Values {{"host", "::1"}, {"port", "5433"}, {"dbname", "d"}};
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

    // Every place that shows or logs a connection string shows it masked:
    // the password never, whatever form it is written in, the rest as written.
    void passwordIsMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("keyword") << QStringLiteral("host=db1 password=secret dbname=w")
                                 << QStringLiteral("host=db1 password=**** dbname=w");
        QTest::newRow("spaces around =") << QStringLiteral("password = secret host=db1")
                                         << QStringLiteral("password = **** host=db1");
        QTest::newRow("quoted, with a space and a quote") << QStringLiteral("dbname=w password='se cr\\'et' user=u")
                                                          << QStringLiteral("dbname=w password=**** user=u");
        QTest::newRow("backslash escape")
            << QStringLiteral("password=se\\ cret host=h") << QStringLiteral("password=**** host=h");
        QTest::newRow("upper case") << QStringLiteral("PASSWORD=secret") << QStringLiteral("PASSWORD=****");
        QTest::newRow("twice") << QStringLiteral("password=secret password=secret2")
                               << QStringLiteral("password=**** password=****");
        QTest::newRow("unterminated quote")
            << QStringLiteral("host=h password='secret dbname=w") << QStringLiteral("host=h password=****");
        QTest::newRow("no = (refused by libpq)")
            << QStringLiteral("host=h password secret") << QStringLiteral("host=h password ****");
        QTest::newRow("options naming no password") << QStringLiteral("options='-c search_path=a' user=u")
                                                    << QStringLiteral("options='-c search_path=a' user=u");
        QTest::newRow("URI") << QStringLiteral("postgresql://nurse:secret@db1:5433/ward?sslmode=require")
                             << QStringLiteral("postgresql://nurse:****@db1:5433/ward?sslmode=require");
        QTest::newRow("URI, encoded, @ and / in it")
            << QStringLiteral("postgres://u:se%40c/ret@db1/w") << QStringLiteral("postgres://u:****@db1/w");
        QTest::newRow("URI parameter") << QStringLiteral("postgresql:///w?host=%2Ftmp&password=secret&user=u")
                                       << QStringLiteral("postgresql:///w?host=%2Ftmp&password=****&user=u");
        QTest::newRow("URI without password")
            << QStringLiteral("postgresql://nurse@db1/ward") << QStringLiteral("postgresql://nurse@db1/ward");
    }
    void passwordIsMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(connectionstring::masked(text), shown);
        QVERIFY(!connectionstring::masked(text).contains(QStringLiteral("secret")));
    }

    // The program's bounds go in front of the ward's keywords, so the
    // ward's own win; a URI is handed on as the keywords it stands for.
    void defaultsAddedInEitherForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::newRow("keywords") << QStringLiteral("host=db1 dbname=w")
                                  << Values {{"connect_timeout", "5"},
                                             {"options", "-c statement_timeout=5000"},
                                             {"host", "db1"},
                                             {"dbname", "w"}};
        QTest::newRow("keywords, the ward's own timeout wins")
            << QStringLiteral("host=db1 connect_timeout=10")
            << Values {{"connect_timeout", "10"}, {"options", "-c statement_timeout=5000"}, {"host", "db1"}};
        QTest::newRow("URI") << QStringLiteral("postgresql://nurse@db1:5433/ward?sslmode=require")
                             << Values {{"connect_timeout", "5"}, {"options", "-c statement_timeout=5000"},
                                        {"user", "nurse"},        {"host", "db1"},
                                        {"port", "5433"},         {"dbname", "ward"},
                                        {"sslmode", "require"}};
        QTest::newRow("URI, the ward's own timeout wins, quoting needed")
            << QStringLiteral("postgresql:///w%20x?host=%2Ftmp%2Fpg&connect_timeout=9&password=a%27b%5Cc")
            << Values {{"connect_timeout", "9"},
                       {"options", "-c statement_timeout=5000"},
                       {"dbname", "w x"},
                       {"host", "/tmp/pg"},
                       {"password", "a'b\\c"}};
    }
    void defaultsAddedInEitherForm()
    {
        QFETCH(QString, text);
        QFETCH(Values, values);
        const QString out = connectionstring::withDefaults(
            text, {{"connect_timeout", "5"}, {"options", "-c statement_timeout=5000"}});
        QVERIFY2(!out.startsWith(QStringLiteral("postgres")), qPrintable(out));
        Values parsed;
        QString error;
        QVERIFY2(connectionstring::parse(out, &parsed, &error), qPrintable(error));
        QCOMPARE(parsed, values);
    }

    // What the user is told names the fault, libpq's words never (they may
    // quote the string): the server's texts in English or Japanese (its
    // lc_messages), their SQLSTATE, libpq's own texts.
    void connectFaultIsNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("libpq");
        QTest::addColumn<QString>("shown");
        const QString where = QStringLiteral("\rサーバー: db1、データベース: ward");
        const QString keywords = QStringLiteral("host=db1 dbname=ward user=velto password=secret");
        const QString socket
            = QStringLiteral("connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: ");
        const QString tcp = QStringLiteral("connection to server at \"db1\" (10.0.0.5), port 5432 failed: ");
        QTest::newRow("refused") << keywords << tcp + "Connection refused\n\tIs the server running on that host?"
                                 << QStringLiteral("サーバーに接続できません。") + where;
        QTest::newRow("no such host") << keywords
                                      << "could not translate host name \"db1\" to address: Name or service not known"
                                      << QStringLiteral("サーバーに接続できません。") + where;
        QTest::newRow("no socket (Japanese)")
            << keywords
            << QStringLiteral("ソケット\"/tmp/x/.s.PGSQL.5432\"のサーバーへの接続に失敗しました: No such file")
            << QStringLiteral("サーバーに接続できません。") + where;
        const QString login = QStringLiteral("データベースへのログインに失敗しました。") + where;
        QTest::newRow("wrong password") << keywords << tcp + "FATAL:  password authentication failed for user \"velto\""
                                        << login;
        QTest::newRow("wrong password (Japanese server)")
            << keywords << tcp + QStringLiteral("FATAL:  ユーザー\"velto\"のパスワード認証に失敗しました") << login;
        QTest::newRow("wrong password (SQLSTATE)")
            << keywords << tcp + "FATAL:  28P01: password authentication failed for user \"velto\"" << login;
        QTest::newRow("no password given") << keywords << tcp + "fe_sendauth: no password supplied" << login;
        QTest::newRow("no such role") << keywords << socket + "FATAL:  role \"velto\" does not exist" << login;
        QTest::newRow("no such role (Japanese server)")
            << keywords << socket + QStringLiteral("FATAL:  ロール\"velto\"は存在しません") << login;
        QTest::newRow("not admitted by pg_hba.conf") << keywords
                                                     << tcp
                                                            + "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
                                                              "user \"velto\", database \"ward\", no encryption"
                                                     << login;
        const QString noDatabase = QStringLiteral("データベースが見つかりません。") + where;
        QTest::newRow("no such database")
            << keywords << socket + "FATAL:  database \"ward\" does not exist" << noDatabase;
        QTest::newRow("no such database (Japanese server)")
            << keywords << socket + QStringLiteral("FATAL:  データベース\"ward\"は存在しません") << noDatabase;
        QTest::newRow("no such database (SQLSTATE)")
            << keywords << socket + "FATAL:  3D000: database \"ward\" does not exist" << noDatabase;
        const QString unreadable = QStringLiteral("接続文字列を読み取れません。");
        QTest::newRow("unknown keyword") << QStringLiteral("host=db1 dbname=ward colour=red")
                                         << "invalid connection option \"colour\"" << unreadable + where;
        QTest::newRow("bad value") << QStringLiteral("host=db1 dbname=ward sslmode=always")
                                   << "invalid sslmode value: \"always\"" << unreadable + where;
        QTest::newRow("unknown URI parameter (Japanese libpq)")
            << QStringLiteral("postgresql://db1/ward?colour=red")
            << QStringLiteral("不正なURI問い合わせパラメータ:\"colour\"") << unreadable + where;
        // libpq quotes the word it stopped at: the password's second half.
        QTest::newRow("our own reading refuses it")
            << QStringLiteral("host=db1 dbname=ward password=se cret")
            << "missing \"=\" after \"cret\" in connection info string" << unreadable + where;
    }
    void connectFaultIsNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, libpq);
        QFETCH(QString, shown);
        QCOMPARE(connectionstring::connectFailure(text, libpq), shown);
    }

    // The database named is the one libpq reaches: dbname, else the user.
    void databaseNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("database");
        QTest::newRow("dbname") << QStringLiteral("host=h dbname=ward user=velto") << QStringLiteral("ward");
        QTest::newRow("URI path") << QStringLiteral("postgresql://velto@h/ward") << QStringLiteral("ward");
        QTest::newRow("the user's name") << QStringLiteral("host=h user=velto") << QStringLiteral("velto");
    }
    void databaseNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, database);
        qunsetenv("PGDATABASE");
        QCOMPARE(connectionstring::databaseName(text), database);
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
