/*
 * Tests the staff account code: splitting and joining the account lines
 * "id,authority,name,password", finding login IDs, loading the account table from the Pass section
 * of the settings, the login check and its limit of three tries, who may take the board off the
 * wall, remembering the last login ID, and rewriting typed passwords as hashes on the first write.
 * Each test builds its own test::TestContext. seed() fills that context's settings before any
 * login is checked, because loginCheck reads both the accounts and the Option values from there.
 * The context's prompter records every dialog, so the tests compare the texts that were shown.
 */
#include <QtTest>

#include "core/passwordhash.h"
#include "core/textfile.h"
#include "staff/accounts.h"
#include "store/sharedwardsettings.h"
#include "support/files.h"
#include "support/testcontext.h"

using namespace velto;

class TestAccounts : public QObject {
    Q_OBJECT

    static void seed(test::TestContext &t, const QStringList &lines)
    {
        // cnt is the number of lines and the keys run user1..userN, counting from one. A table
        // loaded from here therefore holds exactly these lines, in this order.
        t.settings->setValue("Pass", "cnt", QString::number(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            t.settings->setValue("Pass", QStringLiteral("user%1").arg(i + 1), lines.at(i));
        // A login also reads these Option values. attempts() expects the backupOffTime of 2 that
        // is set here, and badOptionOrLineAbortsAttempt overwrites midashi_on_off after seeding so
        // that this read fails.
        t.settings->setValue("Option", "backup_on_off", "1");
        t.settings->setValue("Option", "backup_off_time", "2");
        t.settings->setValue("Option", "midashi_on_off", "0");
    }

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("authority");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("built-in") << "Administrator,2,管理者,Brellowinster" << true << "Administrator" << 2 << "管理者"
                                  << "Brellowinster";
        QTest::newRow("empty password") << "sato,1,佐藤," << true << "sato" << 1 << "佐藤"
                                        << "";
        // The password is everything after the third comma. Further commas, and the empty fields
        // between them, stay inside the password.
        QTest::newRow("commas in password") << "sato,1,佐藤,a,b,,c" << true << "sato" << 1 << "佐藤"
                                            << "a,b,,c";
        QTest::newRow("empty name") << "sato,2,,pw" << true << "sato" << 2 << ""
                                    << "pw";
        // The character right after the authority digit is skipped whatever it is, so "2x名前" gives
        // authority 2 and the name 名前. Joining writes a comma in that place, so split() expects a
        // different line back for this row.
        QTest::newRow("second comma unseen") << "sato,2x名前,pw" << true << "sato" << 2 << "名前"
                                             << "pw";
        // In the rows that fail, the expected id, authority, name and password are never read,
        // because split() returns as soon as the result is false.
        QTest::newRow("no comma") << "Administrator" << false << "" << 0 << ""
                                  << "";
        QTest::newRow("no third comma") << "sato,1,佐藤" << false << "" << 0 << ""
                                        << "";
        QTest::newRow("authority not a digit") << "sato,x,佐藤,pw" << false << "" << 0 << ""
                                               << "";
        QTest::newRow("ends after id") << "sato," << false << "" << 0 << ""
                                       << "";
        QTest::newRow("empty line") << "" << false << "" << 0 << ""
                                    << "";
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        StaffAccount a;
        // For rows that fail, this check is the whole test: the fields are not compared.
        QCOMPARE(splitAccountLine(line, &a), ok);
        if (!ok)
            return;
        QTEST(a.loginId, "id");
        // storedAuthority turns the parsed authority back into the digit that was stored, so it
        // can be compared with the int column.
        QTEST(storedAuthority(a.authority), "authority");
        QTEST(a.staffName, "name");
        QTEST(a.password, "password");
        // A split followed by a join gives back the same line. The only exception is the "2x" row,
        // where the skipped character comes back as a comma.
        QCOMPARE(joinAccountLine(a), line.contains("2x") ? QString("sato,2,名前,pw") : line);
    }

    void loginIdTakenChecksWholeIdsOfFirstCountLines()
    {
        // The login ID is all the text before the first comma, compared whole. count limits how
        // many entries of table.lines are examined.
        AccountTable table {{"Administrator,2,管理者,x", "nocomma", "sato1,1,佐藤,y"}};
        QVERIFY(loginIdTaken(table, 3, "Administrator"));
        QVERIFY(!loginIdTaken(table, 3, "sato"));    // whole text before the comma
        QVERIFY(!loginIdTaken(table, 3, "nocomma")); // lines without a comma are skipped
        QVERIFY(!loginIdTaken(table, 2, "sato1"));   // only the first `count` lines
        QVERIFY(loginIdTaken(table, 3, "sato1"));
    }

    void loadAccountsKeepsTableOnBadCount()
    {
        test::TestContext t;
        t.makeFolders();
        // The table is filled in advance so the test can show that a failed load leaves it exactly
        // as it was.
        AccountTable table {{"keep,1,me,"}};
        // A cnt that is not a number makes the load fail. The test expects one dialog and an entry
        // in the error log.
        t.settings->setValue("Pass", "cnt", "abc");
        QVERIFY(!loadAccounts(t.ctx, table));
        QCOMPARE(table.lines, QStringList {"keep,1,me,"});
        QCOMPARE(t.prompter.asked.size(), 1);
        QVERIFY(QFileInfo::exists(t.path("log/error.log")));

        t.settings->setValue("Pass", "cnt", "2"); // user2 missing reads as empty
        t.settings->setValue("Pass", "user1", "a,1,b,c");
        QVERIFY(loadAccounts(t.ctx, table));
        // The load replaces the earlier contents entirely. It gives cnt entries, and the missing
        // user2 becomes an empty string.
        QCOMPARE(table.lines, (QStringList {"a,1,b,c", ""}));
    }

    // Each row: typed id/password per attempt; expected dialog text and focus.
    void attempts_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("focus");
        QTest::addColumn<int>("finalKind");
        // No texts and a focus of "" for a success: nothing is shown and no control is given
        // focus.
        QTest::newRow("first try") << QStringList {"Administrator"} << QStringList {"Brellowinster"} << QStringList {}
                                   << QStringList {""} << int(LoginResult::LoggedIn);
        QTest::newRow("wrong password then right")
            << QStringList {"Administrator", "Administrator"} << QStringList {"x", "Brellowinster"}
            << QStringList {"パスワードが間違えています。あと２回です。"} << QStringList {"txtPassword", ""}
            << int(LoginResult::LoggedIn);
        // An unknown ID reads as a wrong password, so the window never tells
        // which IDs exist.
        QTest::newRow("case matters, then unknown id, then third failure")
            << QStringList {"administrator", "Administrator", "Administrator"}
            << QStringList {"Brellowinster", "Brellowinster ", "y"}
            << QStringList {"パスワードが間違えています。あと２回です。", "パスワードが間違えています。あと１回です。",
                            "ログイン失敗しました。処理を終了します。\rコンピュータ管理者に問い合わせてください。"}
            << QStringList {"txtPassword", "txtPassword", "txtPassword"} << int(LoginResult::Exhausted);
        // After two failures the result is TryAgain. Only the third failure in one context ends
        // with Exhausted.
        QTest::newRow("unknown id second")
            << QStringList {"Administrator", "nobody"} << QStringList {"x", "x"}
            << QStringList {"パスワードが間違えています。あと２回です。", "パスワードが間違えています。あと１回です。"}
            << QStringList {"txtPassword", "txtPassword"} << int(LoginResult::TryAgain);
        QTest::newRow("empty password account") << QStringList {"nopw"} << QStringList {""} << QStringList {}
                                                << QStringList {""} << int(LoginResult::LoggedIn);
        QTest::newRow("password with commas") << QStringList {"comma"} << QStringList {"a,b,c"} << QStringList {}
                                              << QStringList {""} << int(LoginResult::LoggedIn);
    }
    void attempts()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, passwords);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, focus);
        QFETCH(int, finalKind);
        test::TestContext t;
        // Besides the ordinary account, there is one with an empty password and one whose password
        // holds commas. The last two rows of attempts_data log in with these.
        seed(t, {"Administrator,2,管理者,Brellowinster", "nopw,1,無,", "comma,1,カンマ,a,b,c"});
        AccountTable table;
        LoginResult r {LoginResult::Aborted, {}};
        // Every attempt shares the same ctx and table, so ctx.loginAttempts builds up across the
        // calls. That running count is what makes the third failure final.
        for (int i = 0; i < ids.size(); ++i) {
            r = loginCheck(t.ctx, table, ids.at(i), passwords.at(i));
            QCOMPARE(r.focusControl, focus.at(i));
        }
        QCOMPARE(int(r.kind), finalKind);
        // The texts are gathered over every attempt in the row, in order, and are never cleared
        // between calls.
        QCOMPARE(t.prompter.texts(), texts);
        // Told, never asked: a wrong login has only OK.
        for (const test::Asked &a : std::as_const(t.prompter.asked))
            QCOMPARE(int(a.kind), int(DialogKind::Error));
        // Each call is counted, the successful one included.
        QCOMPARE(t.ctx.loginAttempts, ids.size());
        if (finalKind == LoginResult::LoggedIn) {
            QCOMPARE(t.ctx.currentAccount.loginId, ids.last());
            QCOMPARE(t.ctx.currentAccount.password, passwords.last());
            // Only a successful login loads the Option values from seed() into the context.
            QCOMPARE(t.ctx.optionValues.backupOffTime, 2);
        } else {
            QVERIFY(t.ctx.currentAccount.loginId.isEmpty());
        }
    }

    // Who takes the board off the wall, and what the leave dialog's OK says.
    void leavingTheWall_data()
    {
        QTest::addColumn<QString>("onWall");
        QTest::addColumn<QString>("typedId");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("asksId");
        QTest::addColumn<int>("result");
        // The results are kept as ints so they fit a QTest column. The test casts checkLeaveWall's
        // result to int before comparing.
        const int leaves = int(LeaveWallResult::Leaves);
        const int wrong = int(LeaveWallResult::WrongPassword);
        const int notAllowed = int(LeaveWallResult::NotAllowed);
        // On a full wall (authority 2) no ID is asked for. The typed password is checked only
        // against the account on the wall, so another full account's own password fails.
        QTest::newRow("full wall, own password") << "Administrator"
                                                 << ""
                                                 << "adminpw" << false << leaves;
        QTest::newRow("full wall, wrong password") << "Administrator"
                                                   << ""
                                                   << "x" << false << wrong;
        QTest::newRow("full wall, another full account") << "Administrator"
                                                         << "suzuki"
                                                         << "suzukipw" << false << wrong;
        // On a restricted wall (authority 1) an ID is asked for. An empty ID, or the wall's own
        // ID, is checked against the account on the wall.
        QTest::newRow("restricted wall, own password") << "kato"
                                                       << ""
                                                       << "katopw" << true << leaves;
        QTest::newRow("restricted wall, own ID typed") << "kato"
                                                       << "kato"
                                                       << "katopw" << true << leaves;
        // Any authority-2 account may take a restricted wall down with its own password.
        QTest::newRow("restricted wall, a full account") << "kato"
                                                         << "suzuki"
                                                         << "suzukipw" << true << leaves;
        QTest::newRow("restricted wall, the administrator") << "kato"
                                                            << "Administrator"
                                                            << "adminpw" << true << leaves;
        QTest::newRow("restricted wall, full account's wrong password") << "kato"
                                                                        << "suzuki"
                                                                        << "katopw" << true << wrong;
        QTest::newRow("restricted wall, unknown ID") << "kato"
                                                     << "nobody"
                                                     << "adminpw" << true << wrong;
        // With the right password, another restricted account is refused as NotAllowed rather than
        // as a wrong password. The next row shows that a wrong password is reported before
        // authority is considered.
        QTest::newRow("restricted wall, another restricted account") << "kato"
                                                                     << "ito"
                                                                     << "itopw" << true << notAllowed;
        QTest::newRow("restricted wall, another restricted's wrong password") << "kato"
                                                                              << "ito"
                                                                              << "x" << true << wrong;
    }
    void leavingTheWall()
    {
        QFETCH(QString, onWall);
        QFETCH(QString, typedId);
        QFETCH(QString, typedPassword);
        test::TestContext t;
        // Two accounts of authority 2 and two of authority 1, so each kind of wall can be tried
        // against both kinds of typed account.
        const QStringList lines {"Administrator,2,管理者,adminpw", "suzuki,2,鈴木,suzukipw", "kato,1,加藤,katopw",
                                 "ito,1,伊藤,itopw"};
        seed(t, lines);
        // Splitting every line also checks that the fixture lines parse. Only the line whose ID
        // matches the wall becomes currentAccount.
        for (const QString &line : lines) {
            StaffAccount a;
            QVERIFY(splitAccountLine(line, &a));
            if (a.loginId == onWall)
                t.ctx.currentAccount = a;
        }
        // Whether an ID is asked for depends only on the account on the wall, never on what was
        // typed.
        QTEST(leavingWallAsksLoginId(t.ctx.currentAccount), "asksId");
        QTEST(int(checkLeaveWall(t.ctx, typedId, typedPassword)), "result");
        // checkLeaveWall shows no dialog. It only returns the result to its caller.
        QVERIFY(t.prompter.asked.isEmpty());
        QCOMPARE(t.ctx.currentAccount.loginId, onWall); // leaving logs no one else in
    }

    // The last login ID is kept in the user's own file and offered again;
    // only an actual change is written.
    void lastLoginIdIsRemembered()
    {
        test::TestContext t;
        QCOMPARE(rememberedLoginId(*t.settings), QString());
        QVERIFY(rememberLoginId(*t.settings, "kato"));
        // A second store opened on the same path reads the ID back, which shows it was written to
        // the file under Display/last_login_id.
        SettingsStore reread(t.settings->filePath());
        QCOMPARE(rememberedLoginId(reread), QStringLiteral("kato"));
        QCOMPARE(reread.value("Display", "last_login_id"), QStringLiteral("kato"));
        // A file that cannot be written: the login stands, nothing half-kept.
        QFile::remove(t.settings->filePath());
        // With a folder at the settings file's path the write fails. rememberLoginId reports this
        // by returning false.
        QVERIFY(QDir().mkpath(t.settings->filePath())); // a folder in its place
        QVERIFY(!rememberLoginId(*t.settings, "ito"));
        QVERIFY(rememberedLoginId(*t.settings) != QStringLiteral("ito"));
    }

    // The user's own file, where the ward beside the program keeps its
    // accounts: an older version's passwords as typed log in, and the first
    // write leaves only hashes; every account still logs in after it.
    void userFileConvertsTypedPasswordsOnFirstWrite_data()
    {
        // keepsAccounts decides whether commit rewrites the Pass lines. With false, the older text
        // has to survive exactly as it was.
        QTest::addColumn<bool>("keepsAccounts");
        QTest::newRow("the ward's accounts") << true;
        QTest::newRow("the ward keeps them elsewhere: left alone") << false;
    }
    void userFileConvertsTypedPasswordsOnFirstWrite()
    {
        QFETCH(bool, keepsAccounts);
        test::TestContext t;
        const QString path = t.settings->filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The file as an older version left it: quoted Pass lines with the passwords as typed,
        // including an empty one and one with commas.
        const QByteArray older
            = "[Option]\nbackup_off_time=2\nbackup_on_off=1\nmidashi_on_off=0\n\n"
              "[Pass]\ncnt=3\nuser1=\"Administrator,2,\xe7\xae\xa1\xe7\x90\x86\xe8\x80\x85,Brellowinster\"\n"
              "user2=\"nopw,1,\xe7\x84\xa1,\"\nuser3=\"comma,1,\xe3\x82\xab,a,b,c\"\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(older);
        }
        const QList<QPair<QString, QString>> logins {
            {"Administrator", "Brellowinster"}, {"nopw", ""}, {"comma", "a,b,c"}};
        // Each check opens a new UserSettings on the file, so it reads what is on disk at that
        // moment. loginAttempts is reset each time so that repeated checks never reach the
        // three-try limit.
        const auto logsIn = [&](const QString &id, const QString &password) {
            UserSettings file(path, 1000);
            t.ctx.settings = &file;
            t.ctx.loginAttempts = 0;
            AccountTable table;
            return loginCheck(t.ctx, table, id, password).kind == LoginResult::LoggedIn;
        };
        // Before any write, every account logs in with its password as typed.
        for (const auto &[id, password] : logins)
            QVERIFY2(logsIn(id, password), qPrintable(id));

        UserSettings file(path, 1000);
        file.setKeepsAccounts(keepsAccounts);
        // Any setValue followed by commit counts as a write. The value itself plays no part in the
        // checks.
        file.setValue("Option", "midashi_on_off", "1"); // any write
        QString error;
        QVERIFY2(file.commit(&error), qPrintable(error));
        const QByteArray written = test::readBytes(path);
        // The typed password text is gone from the file only when the file keeps the accounts.
        QCOMPARE(written.contains("Brellowinster"), !keepsAccounts);
        QCOMPARE(written.contains("a,b,c"), !keepsAccounts);
        for (const auto &[id, password] : logins) {
            QVERIFY2(logsIn(id, password), qPrintable(id));
            // Adding one character must fail, so a success after the rewrite comes from verifying
            // against the hash and not from accepting anything.
            QVERIFY(!logsIn(id, password + "x"));
        }
        StaffAccount admin;
        // user1 is read from a new store on the file, not from the object that just wrote it.
        QVERIFY(splitAccountLine(SettingsStore(path).value("Pass", "user1"), &admin));
        QCOMPARE(passwordhash::isPasswordHash(admin.password), keepsAccounts);
        // The rewrite changes only the password field: the name comes back unchanged.
        QCOMPARE(admin.staffName, QStringLiteral("管理者"));
    }

    void badOptionOrLineAbortsAttempt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("midashi");
        // In the first two rows the credentials match the seeded line, so the abort can only come
        // from reading the Option value.
        QTest::newRow("non-numeric option") << "Administrator,2,管理者,Brellowinster"
                                            << "x";
        QTest::newRow("missing option") << "Administrator,2,管理者,Brellowinster"
                                        << "";
        // A line that cannot be split aborts the attempt instead of being treated as a wrong
        // password.
        QTest::newRow("unsplittable line") << "broken"
                                           << "0";
    }
    void badOptionOrLineAbortsAttempt()
    {
        QFETCH(QString, line);
        QFETCH(QString, midashi);
        test::TestContext t;
        t.makeFolders();
        seed(t, {line});
        t.settings->setValue("Option", "midashi_on_off", midashi);
        AccountTable table;
        const LoginResult r = loginCheck(t.ctx, table, "Administrator", "Brellowinster");
        QCOMPARE(r.kind, LoginResult::Aborted);
        // An aborted attempt still counts toward the limit.
        QCOMPARE(t.ctx.loginAttempts, 1);
        QCOMPARE(t.prompter.asked.size(), 1); // the error report, no attempt message
        // The single dialog is the unexpected-error report and not the wrong-password text.
        QVERIFY(t.prompter.asked.first().text.startsWith("予期せぬエラーが発生しました。"));
        QStringList log;
        QString err;
        // value(2) is the third line of the log. If the log is shorter, value() returns an empty
        // string and the compare fails instead of going out of range.
        QVERIFY(textfile::readLines(t.path("log/error.log"), &log, &err));
        QCOMPARE(log.value(2), QStringLiteral("[FUNC] frmLogin.Command1_Click()"));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
