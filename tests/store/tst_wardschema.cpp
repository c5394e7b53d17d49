/*
 * Tests the ward schema on throwaway PostgreSQL databases through the QPSQL driver. Each test
 * makes a ScratchDatabase, opens a named connection on it and calls wardschema::migrate, then
 * reads values back through the scalar helper. The cases cover a fresh migration, a repeated one,
 * an upgrade from a version-2 script and refusal of a newer stored version. Two more check four
 * threads migrating at once and the database's own rule of one bed per patient. initTestCase must
 * pass first, since every test needs the server named by the environment.
 */
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <thread>

#include "scratchdatabase.h"
#include "store/pg/wardschema.h"

using namespace velto;
using test::ScratchDatabase;

namespace {

// An empty database of its own on the private test server, dropped after.
QVariant scalar(QSqlDatabase &db, const QString &sql)
{
    // Runs the query and returns the first column of its first row. If exec fails or there is no
    // row, it logs the SQL with the driver error and returns an invalid QVariant, so a following
    // toInt() gives 0 or toString() an empty string and the comparison fails instead of crashing.
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return QVariant();
    }
    return q.value(0);
}

} // namespace

class TestWardSchema : public QObject {
    Q_OBJECT
private slots:
    // The database tests run only against the private server that the test
    // script starts; without it they fail rather than pass unseen.
    void initTestCase()
    {
        QVERIFY2(!ScratchDatabase::server().isEmpty(),
                 "VELTO_TEST_DATABASE is not set: run scripts/test.sh, which starts the private server");
        // Without the QPSQL driver every connection below would fail; checking here reports that
        // single cause once instead of in each test.
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    }

    void firstConnectionMakesAnEmptyWard()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QSqlDatabase db = s.connect(QStringLiteral("a"));
        QString error;
        // A brand-new database has no velto_schema row yet, and storedVersion must read that as
        // version 0.
        QCOMPARE(wardschema::storedVersion(db, &error), 0);
        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        QCOMPARE(wardschema::storedVersion(db, &error), wardschema::latestVersion());
        // A fresh ward holds 240 beds numbered 0 to 239, each with an empty entry, and 30 rooms;
        // the other tables start with no rows.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_bed where entry = ''")).toInt(), 240);
        QCOMPARE(scalar(db, QStringLiteral("select min(bed) || '-' || max(bed) from ward_bed")).toString(),
                 QStringLiteral("0-239"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_room")).toInt(), 30);
        for (const char *table : {"patient_record", "snapshot_day", "facility", "staff_account", "ward_option"})
            QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0);
    }

    void migratingAgainKeepsTheWard()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QSqlDatabase db = s.connect(QStringLiteral("a"));
        QString error;
        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        QSqlQuery q(db);
        // A bed filled before the second migrate shows whether migrating again rewrites or reseeds
        // existing rows.
        QVERIFY(q.exec(QStringLiteral("update ward_bed set entry = '佐藤_一郎_昭和10年5月3日' where bed = 5")));
        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        QCOMPARE(scalar(db, QStringLiteral("select entry from ward_bed where bed = 5")).toString(),
                 QStringLiteral("佐藤_一郎_昭和10年5月3日"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_bed")).toInt(), 240);
        // velto_schema keeps one version row; a repeated migrate must not add another.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from velto_schema")).toInt(), 1);
    }

    // A database the previous version made, with its ward in it, is
    // brought to this version in place at the first start: the ward kept,
    // the unused columns gone, the day-end table and the beds' facts there.
    void previousVersionUpgradedInPlace()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QSqlDatabase db = s.connect(QStringLiteral("a"));
        // The version-2 script is read from the source tree named by VELTO_SOURCE_DIR and split on
        // ";\n". Lines starting with "--" are removed so that comment text never reaches exec.
        QFile script(qEnvironmentVariable("VELTO_SOURCE_DIR") + QStringLiteral("/tests/store/data/ward-schema-2.sql"));
        QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(script.fileName()));
        QSqlQuery q(db);
        for (const QString &statement : QString::fromUtf8(script.readAll()).split(QStringLiteral(";\n"))) {
            QStringList lines = statement.split(QLatin1Char('\n'));
            lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("--")); });
            const QString sql = lines.join(QLatin1Char('\n')).trimmed();
            // Empty pieces, such as the text after the last semicolon, are skipped because exec on
            // an empty string fails.
            if (!sql.isEmpty())
                QVERIFY2(q.exec(sql), qPrintable(sql + q.lastError().text()));
        }
        QString error;
        QCOMPARE(wardschema::storedVersion(db, &error), 2);

        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        QCOMPARE(wardschema::storedVersion(db, &error), wardschema::latestVersion());
        QCOMPARE(scalar(db, QStringLiteral("select entry from ward_bed where bed = 3")).toString(),
                 QStringLiteral("佐藤_一郎_昭和10年5月3日"));
        // Every bed's facts as a ward that never kept any: free, no plan.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_bed where facts = ''")).toInt(), 240);
        QCOMPARE(scalar(db, QStringLiteral("select number from ward_room where room = 0")).toString(),
                 QStringLiteral("501"));
        // convert_from with SJIS decodes the stored bytes, so the record content must come through
        // the upgrade as Shift JIS bytes.
        QCOMPARE(scalar(db, QStringLiteral("select convert_from(content, 'SJIS') from patient_record")).toString(),
                 QStringLiteral("000:12345\r\n001:佐藤\r\n"));
        QCOMPARE(scalar(db, QStringLiteral("select day from snapshot_day")).toString(),
                 QStringLiteral("令和08年12月09日"));
        QCOMPARE(scalar(db, QStringLiteral("select staff_name from ward_history")).toString(), QStringLiteral("山田"));
        // After the upgrade, patient_record must have no column whose name begins with "saved".
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from information_schema.columns"
                                           " where table_name = 'patient_record' and column_name like 'saved%'"))
                     .toInt(),
                 0);
        // The second insert for the same day must fail, so day_end_snapshot holds one row per day
        // whoever takes it.
        QVERIFY(
            q.exec(QStringLiteral("insert into day_end_snapshot (day, taken_by) values ('令和08年12月10日', 'a')")));
        QVERIFY(
            !q.exec(QStringLiteral("insert into day_end_snapshot (day, taken_by) values ('令和08年12月10日', 'b')")));
    }

    void newerDatabaseIsRefusedUntouched()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QSqlDatabase db = s.connect(QStringLiteral("a"));
        QString error;
        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        const int newer = wardschema::latestVersion() + 1;
        QSqlQuery q(db);
        // A version above latestVersion stands for a database written by a later program.
        QVERIFY(q.exec(QStringLiteral("update velto_schema set version = %1").arg(newer)));
        QVERIFY(!wardschema::migrate(db, &error));
        QCOMPARE(error, wardschema::text::NewerDatabase.arg(newer).arg(wardschema::latestVersion()));
        QCOMPARE(wardschema::storedVersion(db, &error), newer);
        // If the connection is still open, a plain select must succeed; a failed transaction left
        // open would make it fail.
        QVERIFY(!db.isOpen() || scalar(db, QStringLiteral("select 1")).toInt() == 1); // no transaction left open
    }

    // Terminals switched on together: each migrates, one makes the tables,
    // the others find them made; never two sets of beds, never a failure.
    void terminalsStartingTogether()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        const QString conn = s.connectionString();
        constexpr int Terminals = 4;
        bool migrated[Terminals] = {};
        QString errors[Terminals];
        std::vector<std::thread> threads;
        for (int t = 0; t < Terminals; ++t) {
            // t is captured by value and the arrays by reference; each thread writes only its own
            // slot, and the joins finish before any slot is read.
            threads.emplace_back([&, t] {
                const QString name = QStringLiteral("terminal%1").arg(t);
                {
                    // A Qt SQL connection must be used only in the thread that created it, so each
                    // thread opens its own under a distinct name.
                    QSqlDatabase db = wardschema::openConnection(conn, name, &errors[t]);
                    migrated[t] = db.isOpen() && wardschema::migrate(db, &errors[t]);
                    db.close();
                }
                // removeDatabase runs after the inner block so that no QSqlDatabase handle to the
                // connection is still alive when it is removed.
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (auto &th : threads)
            th.join();
        for (int t = 0; t < Terminals; ++t)
            QVERIFY2(migrated[t], qPrintable(errors[t]));
        QSqlDatabase db = s.connect(QStringLiteral("check"));
        // Still 240 beds and 30 rooms after four concurrent migrations, so the seeding ran exactly
        // once.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_bed")).toInt(), 240);
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from ward_room")).toInt(), 30);
        QString error;
        QCOMPARE(wardschema::storedVersion(db, &error), wardschema::latestVersion());
    }

    // Two terminals putting the same patient into two beds: the database
    // itself refuses the second, whatever the programs checked before.
    void aPatientHasOneBed()
    {
        ScratchDatabase s;
        QVERIFY(s.ok());
        QSqlDatabase db = s.connect(QStringLiteral("a"));
        QString error;
        QVERIFY2(wardschema::migrate(db, &error), qPrintable(error));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("update ward_bed set entry = 'A_B_C' where bed = 1")));
        // The same entry in a second bed must be refused by the database itself.
        QVERIFY(!q.exec(QStringLiteral("update ward_bed set entry = 'A_B_C' where bed = 2")));
        QVERIFY(q.exec(QStringLiteral("update ward_bed set entry = 'D_E_F' where bed = 2")));
        // All 240 beds start with an empty entry, so the rule against duplicate entries exempts
        // empty ones and clearing several beds at once must succeed.
        QVERIFY(q.exec(QStringLiteral("update ward_bed set entry = '' where bed in (1, 2, 3)")));
        // Bed 240 is outside 0 to 239; the update either fails or touches no row, and either
        // outcome passes.
        QVERIFY(!q.exec(QStringLiteral("update ward_bed set entry = 'X' where bed = 240")) || q.numRowsAffected() == 0);
    }
};

QTEST_GUILESS_MAIN(TestWardSchema)
#include "tst_wardschema.moc"
