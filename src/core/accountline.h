#pragma once
// A staff account as one line ("loginId,authority,staffName,password"), as
// section "Pass" of a settings file and the ward database's export keep it.
#include <QString>

#include "appcontext.h"

namespace velto {

class SettingsStore;

// Splits one line. False when it has no first or third comma or its
// authority is not a digit.
bool splitAccountLine(const QString &line, StaffAccount *out);
QString joinAccountLine(const StaffAccount &a);
// Replaces every password of section "Pass" that is not yet a hash by its
// hash, before the store is written.
void hashTypedPasswords(SettingsStore &store, int iterations);

} // namespace velto
