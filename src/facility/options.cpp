#include "options.h"

#include <algorithm>

#include "core/appcontext.h"
#include "core/settingskeys.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// The run keeps the options as 16-bit integers.
bool toShort(const QString &text, int *value)
{
    bool ok = false;
    const short v = text.trimmed().toShort(&ok);
    if (ok)
        *value = v;
    return ok;
}

// The two switches as the store now holds them, when both read as numbers.
void takeStoredSwitches(AppContext &ctx, const SettingsStore &store)
{
    int on = 0;
    int skipSplash = 0;
    if (toShort(store.value(settingskey::option::Section, settingskey::option::BackupOnOff), &on)
        && toShort(store.value(settingskey::option::Section, settingskey::option::SkipSplash), &skipSplash)) {
        ctx.optionValues.backupOnOff = on;
        ctx.optionValues.skipSplash = skipSplash;
    }
}

int availableBedsIn(const SettingsStore &store)
{
    bool ok = false;
    const int beds = store.value(settingskey::option::Section, settingskey::option::AvailableBeds).trimmed().toInt(&ok);
    return ok && beds > 0 && beds <= MaxAvailableBeds ? beds : 0;
}

} // namespace

int storedAvailableBeds(AppContext &ctx)
{
    SettingsStore &store = wardSettings(ctx);
    store.refresh();
    return availableBedsIn(store);
}

OptionsForm optionsActivate(AppContext &ctx)
{
    OptionsForm form;
    // Rights first: an unreadable value below must not leave Apply enabled
    // for a restricted account.
    form.canApply = !isRestricted(ctx.currentAccount.authority);

    SettingsStore &store = wardSettings(ctx);
    if (store.refresh())
        takeStoredSwitches(ctx, store); // another terminal may have changed them since the login
    form.backOn = ctx.optionValues.backupOnOff == 1;
    form.backOff = !form.backOn;
    form.skipSplash = ctx.optionValues.skipSplash == 1;
    form.availableBeds = availableBedsIn(store);

    form.hideNames
        = ctx.settings->value(settingskey::display::Section, settingskey::display::HideNames) == QLatin1String("1");

    const QString stored = store.value(settingskey::option::Section, settingskey::option::BackupOffTime);
    int offTime = 0;
    if (toShort(stored, &offTime)) {
        ctx.optionValues.backupOffTime = offTime;
        form.backupOffTime = stored;
    } else {
        form.backupOffTime = QString::number(ctx.optionValues.backupOffTime);
        writeErrorLog(ctx, ErrorSource::Options);
    }
    return form;
}

bool optionsApply(AppContext &ctx, const OptionsForm &form, std::optional<OptionsForm> *refreshed)
{
    if (isRestricted(ctx.currentAccount.authority))
        return false;
    const int backupOnOff = form.backOn ? 1 : 0;
    const int skipSplash = form.skipSplash ? 1 : 0;
    SettingsStore &store = wardSettings(ctx);
    store.setValue(settingskey::option::Section, settingskey::option::BackupOnOff, QString::number(backupOnOff));
    store.setValue(settingskey::option::Section, settingskey::option::BackupOffTime, form.backupOffTime);
    store.setValue(settingskey::option::Section, settingskey::option::SkipSplash, QString::number(skipSplash));
    // Written only once set: a ward that never uses it keeps its file as it was.
    const int beds = std::clamp(form.availableBeds, 0, MaxAvailableBeds);
    if (beds != availableBedsIn(store)
        || (beds == 0 && store.contains(settingskey::option::Section, settingskey::option::AvailableBeds)))
        store.setValue(settingskey::option::Section, settingskey::option::AvailableBeds, QString::number(beds));
    // A preference of this screen: the local settings file, in both stores.
    SettingsStore &local = *ctx.settings;
    const QString hideNames = form.hideNames ? QStringLiteral("1") : QStringLiteral("0");
    const bool displayChanged
        = local.value(settingskey::display::Section, settingskey::display::HideNames) != hideNames
          && (form.hideNames || local.contains(settingskey::display::Section, settingskey::display::HideNames));
    if (displayChanged)
        local.setValue(settingskey::display::Section, settingskey::display::HideNames, hideNames);
    QString error;
    if (&local != &store && displayChanged && !local.commit(&error)) {
        local.reload();
        store.reload();
        ctx.prompter->errorMsg(QStringLiteral("オプションを保存できませんでした。") + QLatin1Char('\r') + error);
        return false;
    }
    if (!store.commit(&error)) {
        store.reload(); // drop the changes that did not reach the file
        if (store.commitConflicted()) {
            // Another terminal changed them first: show theirs.
            takeStoredSwitches(ctx, store);
            ctx.prompter->infoMsg(storetext::ChangedElsewhere);
            if (refreshed)
                *refreshed = optionsActivate(ctx);
            return false;
        }
        ctx.prompter->errorMsg(QStringLiteral("オプションを保存できませんでした。") + QLatin1Char('\r') + error);
        return false;
    }
    ctx.optionValues.backupOnOff = backupOnOff;
    ctx.optionValues.skipSplash = skipSplash;
    return true;
}

} // namespace velto
