#pragma once
// Every section and key of the settings files (the user's own file, a
// shared ward's ward.ini, the system's velto.ini) and of the ward
// database's options, in one place: files written by earlier versions are
// read by these names.
#include <QString>

namespace velto::settingskey {

// The staff accounts: a count and one line per account.
namespace pass {
inline const QString Section = QStringLiteral("Pass");
inline const QString Count = QStringLiteral("cnt");
inline QString account(int position) // from 1
{
    return QStringLiteral("user%1").arg(position);
}
} // namespace pass

// The ward's options.
namespace option {
inline const QString Section = QStringLiteral("Option");
inline const QString BackupOnOff = QStringLiteral("backup_on_off");
inline const QString BackupOffTime = QStringLiteral("backup_off_time");
inline const QString SkipSplash = QStringLiteral("midashi_on_off");
inline const QString AvailableBeds = QStringLiteral("available_beds");
} // namespace option

// This terminal's own preferences.
namespace display {
inline const QString Section = QStringLiteral("Display");
inline const QString HideNames = QStringLiteral("hide_names");
inline const QString BoardGeometry = QStringLiteral("board_geometry");
inline const QString LastLoginId = QStringLiteral("last_login_id");
} // namespace display

// Where the ward is kept.
namespace ward {
inline const QString Section = QStringLiteral("Ward");
inline const QString Folder = QStringLiteral("folder");
inline const QString Database = QStringLiteral("database");
} // namespace ward

} // namespace velto::settingskey
