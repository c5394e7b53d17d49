#pragma once
// Settings files that keep staff accounts.
//
// The staff accounts ("Pass") and options ("Option") of a ward whose data
// folder several login accounts of a PC share: "<folder>/ward.ini", readable
// and writable by the folder's group. Its passwords are stored only as
// PBKDF2 hashes, as the ward database keeps them.
#include "core/passwordhash.h"
#include "core/settingsstore.h"

namespace velto {

inline const QString SharedWardSettingsFile = QStringLiteral("ward.ini");

class SharedWardSettings : public SettingsStore {
public:
    explicit SharedWardSettings(const QString &dataFolder, int iterations = passwordhash::DefaultIterations);
    // A password typed anew is hashed before the file is written; a stored
    // hash is kept as it is. Fails with "データフォルダが見つかりません。"
    // when the folder, its DB or the file once there has gone.
    bool commit(QString *error = nullptr) override;

private:
    int m_iterations;
    bool m_found; // the file was there: it is never made anew
};

// The user's own settings file. Where it keeps the ward's staff accounts (a
// ward beside the program), a password is written only as a PBKDF2 hash,
// as ward.ini and the database keep it; a password an older version kept
// as typed still logs in until the file is next written.
class UserSettings : public SettingsStore {
public:
    explicit UserSettings(QString filePath, int iterations = passwordhash::DefaultIterations);
    // False where the ward keeps its accounts elsewhere: this file's [Pass]
    // is then left as it is.
    void setKeepsAccounts(bool keeps) { m_keepsAccounts = keeps; }
    bool commit(QString *error = nullptr) override;

private:
    int m_iterations;
    bool m_keepsAccounts = true;
};

} // namespace velto
