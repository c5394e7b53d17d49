/*
 * Each constant is the text that writeErrorLog puts after "[FUNC] " in log/error.log, and callers
 * such as tellChangeFailure pass it through as the procedure. Renaming a constant leaves the log
 * unchanged; changing its text changes what the log reports. Being inline variables, each is one
 * shared object across every file that includes this header.
 */
#pragma once
// Where a failure happened, as the error report names it in log/error.log
// ("[FUNC] ..."): the names the ward's support has always read there, kept
// as data, never as the code's own names.
#include <QString>

namespace velto::ErrorSource {

inline const QString Start = QStringLiteral("bigin.getReg()");
inline const QString Accounts = QStringLiteral("bigin.MemberList()");
inline const QString Facility = QStringLiteral("bigin.getShisetuInfo()");
inline const QString StaffLine = QStringLiteral("bigin.setLineData()");
// Login and LayoutSave end in the same text after the dot; only the part before the dot tells them
// apart in the log.
inline const QString Login = QStringLiteral("frmLogin.Command1_Click()");
inline const QString BoardOpen = QStringLiteral("frmRoom.Form_Load()");
inline const QString BoardShown = QStringLiteral("frmRoom.Form_Activate()");
inline const QString BoardClose = QStringLiteral("frmRoom.Form_Unload()");
inline const QString BoardMenus = QStringLiteral("frmRoom.SetMenu()");
inline const QString BoardDate = QStringLiteral("frmRoom.cmbDate_Click()");
inline const QString BoardToday = QStringLiteral("frmRoom.cmdToday_Click()");
inline const QString BoardClock = QStringLiteral("frmRoom.tmrClock_Timer()");
inline const QString LayoutLoad = QStringLiteral("frmRoom.NewLoad()");
inline const QString LayoutSave = QStringLiteral("frmRoom.Command1_Click()");
inline const QString Discharge = QStringLiteral("frmMOUSE_MENU.Taiin_Click()");
inline const QString Erase = QStringLiteral("frmMOUSE_MENU.Out_Click()");
inline const QString Readmit = QStringLiteral("frmSai.click()");
// RecordLoad and BoardOpen share their text after the dot; only the prefix before it tells them
// apart.
inline const QString RecordLoad = QStringLiteral("frmKozinInf.Form_Load()");
inline const QString RecordSave = QStringLiteral("frmKozinInf.UpdateFile()");
inline const QString Print = QStringLiteral("frmPrint.Command2_Click()");
inline const QString Options = QStringLiteral("frmOptionDlg.Form_Activate()");
inline const QString Backup = QStringLiteral("frmBackUp.Form_Activate()");
inline const QString SnapshotDelete = QStringLiteral("frmBack.Delclick()");

} // namespace velto::ErrorSource
