#include "recordsave.h"

#include <algorithm>

#include "core/appcontext.h"
#include "core/eradate.h"
#include "core/filenames.h"
#include "core/textfile.h"
#include "recordfields.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/picturefile.h"
#include "store/wardstore.h"

namespace velto {

namespace {

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// The first value that cannot go into the file or its name.
// A refused character as the message shows it: a control character has no
// glyph, so its code point stands in.
QString shownCharacter(QChar c)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("U+") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    return QString(c);
}

InputFault checkSavable(const PatientRecord &r, const QString &key)
{
    using namespace recordkey;
    // The key joins family name, given name and birth date with "_": a "_"
    // inside a name would split it elsewhere (the bed would show "田" for
    // "田_中").
    for (const QString &k : {FamilyName, GivenName}) {
        const QString v = textfile::mapTypedCharacters(r.value(k));
        const auto bad
            = std::find_if(v.begin(), v.end(), [](QChar c) { return c == QLatin1Char('_') || !isFileNameChar(c); });
        if (bad != v.end())
            return {recordtext::NameCharRefused.arg(recordFieldLabel(k), shownCharacter(*bad)),
                    recordField(k)->objectName()};
    }
    for (const QString &k : {Era, Year, Month, Day}) {
        const QString v = textfile::mapTypedCharacters(r.value(k));
        if (!std::all_of(v.begin(), v.end(), isFileNameChar))
            return {recordtext::UnsafeNameChars.arg(recordFieldLabel(k)), recordField(k)->objectName()};
    }
    // A name beginning with "." would make a hidden file.
    if (key.startsWith(QLatin1Char('.')))
        return {recordtext::LeadingDot.arg(recordFieldLabel(FamilyName)), recordField(FamilyName)->objectName()};
    // Each part is clean; the joined key must still name a plain file.
    if (!isPlainFileName(key))
        return {recordtext::UnsafeNameChars.arg(recordFieldLabel(FamilyName)), recordField(FamilyName)->objectName()};
    for (const RecordField &f : recordFields()) {
        if (!f.hasControl())
            continue;
        const QString why = textfile::fieldRefusal(recordFieldLabel(f.key), r.value(f.key));
        if (!why.isEmpty())
            return {why, f.objectName()};
    }
    return {};
}

} // namespace

QString recordFieldLabel(const QString &key)
{
    const RecordField *f = recordField(key);
    if (!f)
        return key;
    QString label = f->caption;
    // A separator caption ("-" of the postal code, "/" of a blood pressure)
    // names nothing: the field before it does.
    if ((label == QLatin1String("-") || label == QLatin1String("/")) && f != recordFields().data()) {
        const RecordField *before = f - 1;
        label = before->caption;
    }
    if (label.isEmpty() && f->kind == FieldKind::PhotoPath)
        label = recordtext::PhotoButton;
    if (label.isEmpty())
        label = recordTabs().value(f->tab).frame;
    if (f->isLine())
        label += QStringLiteral("(%1行目)").arg(f->index + 1);
    return label;
}

QString updaterText(const QString &loginId, const QString &staffName, const QString &savedAt)
{
    if (staffName.isEmpty())
        return QStringLiteral("最終更新者 : ") + loginId + QStringLiteral("  最終更新時間 : ") + savedAt;
    return QStringLiteral("最終更新者 : ") + loginId + QLatin1Char('(') + staffName
           + QStringLiteral(")   最終更新時間 : ") + savedAt;
}

InputFault checkRecordInput(const PatientRecord &r, const QDate &today)
{
    using namespace recordkey;
    struct Required {
        const QString &key;
        const char *field;
        const QString &message;
    };
    const Required required[] = {
        {FamilyName, "txtNameKanji", recordtext::NoFamilyName},
        {GivenName, "txtNameKanji2", recordtext::NoGivenName},
        {Era, "cmbYmd1", recordtext::NoEra},
        {Year, "cmbYmd2", recordtext::NoYear},
        {Month, "cmbYmd3", recordtext::NoMonth},
        {Day, "cmbYmd4", recordtext::NoDay},
    };
    for (const Required &q : required)
        if (blank(r.value(q.key)))
            return {q.message, QString::fromLatin1(q.field), false};
    if (blank(r.value(recordkey::Sex)))
        return {recordtext::NoSex, QStringLiteral("cmbSeibetu"), false};

    // The texts as they stand: a stray space makes the date unreadable.
    const QString birth = r.value(Era) + r.value(Year) + r.value(Month) + r.value(Day);
    QDate date;
    if (!parseEraBirthDate(birth, &date))
        return {recordtext::NoSuchDate, QStringLiteral("cmbYmd1"), false};
    if (date.toString(QStringLiteral("yyyyMMdd")) > today.toString(QStringLiteral("yyyyMMdd")))
        return {recordtext::FutureDate, QStringLiteral("cmbYmd1"), true};
    return {};
}

bool checkRecordInputAndTell(AppContext &ctx, const PatientRecord &record,
                             const std::function<void(const QString &)> &focus)
{
    const QDate today = (ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime()).date();
    const InputFault fault = checkRecordInput(record, today);
    if (fault.ok())
        return true;
    if (fault.focusBeforeMessage && focus)
        focus(fault.focusField);
    ctx.prompter->errorMsg(fault.message);
    if (!fault.focusBeforeMessage && focus)
        focus(fault.focusField);
    return false;
}

bool birthDateComplete(const PatientRecord &r)
{
    using namespace recordkey;
    for (const QString &key : {Era, Year, Month, Day})
        if (blank(r.value(key)))
            return false;
    return true;
}

QString ageForBirthDate(AppContext &ctx, const QString &birth)
{
    QDate b;
    if (!parseEraBirthDate(birth, &b)) {
        ctx.prompter->errorMsg(QStringLiteral("指定した生年月日の日付は存在しません。"));
        return {};
    }
    const QDate today = ctx.clock->now().date();
    if (b.toString(QStringLiteral("yyyyMMdd")) > today.toString(QStringLiteral("yyyyMMdd"))) {
        ctx.prompter->errorMsg(QStringLiteral("未来日付は入力できません。"));
        return {};
    }
    return QString::number(ageOn(b, today)) + QStringLiteral("歳");
}

QString ageText(AppContext &ctx, const PatientRecord &r)
{
    using namespace recordkey;
    if (!birthDateComplete(r))
        return QString();
    const QString birth
        = r.value(Era).trimmed() + r.value(Year).trimmed() + r.value(Month).trimmed() + r.value(Day).trimmed();
    return ageForBirthDate(ctx, birth);
}

namespace {
QString birthDateText(const PatientRecord &r)
{
    using namespace recordkey;
    return r.value(Era).trimmed() + r.value(Year).trimmed() + r.value(Month).trimmed() + r.value(Day).trimmed();
}
} // namespace

QString ageTextOn(const PatientRecord &r, const QDate &day)
{
    QDate birth;
    if (!birthDateComplete(r) || !parseEraBirthDate(birthDateText(r), &birth))
        return QString();
    const int age = ageOn(birth, day);
    return age < 0 ? QString() : QString::number(age) + QStringLiteral("歳");
}

bool refreshAge(PatientRecord *r, const QDate &day)
{
    const QString age = ageTextOn(*r, day);
    if (age.isEmpty() || age == r->value(recordkey::Age))
        return false;
    r->setValue(recordkey::Age, age);
    return true;
}

QDate snapshotDay(const QString &snapshot)
{
    QDate day;
    if (snapshot.size() != SnapshotNameLength || !parseEraBirthDate(snapshot, &day))
        return QDate();
    return day;
}

namespace {

// Admission for a new record; otherwise a save naming what it changed
// against the record as stored before it (as the window read it), or no
// event at all when it changed nothing.
QList<HistoryEvent> recordSaveEvents(AppContext &ctx, const QString &oldKey, const QString &key,
                                     const StoredRecord *loaded, const StoredRecord &saved)
{
    if (oldKey.isEmpty())
        return {newHistoryEvent(ctx, historykind::Admission, QString(), QString(), key)};
    StoredRecord before;
    if (loaded && !loaded->isEmpty()) {
        before = *loaded;
    } else {
        QString error;
        if (ctx.store->readRecord(RecordRef::today(oldKey), &before, &error) != StoreRead::Read)
            before = StoredRecord();
    }
    PatientRecord earlier = decodePatientRecord(before);
    const PatientRecord now = decodePatientRecord(saved);
    // The age follows the clock, not the user: it is no change of theirs.
    earlier.setValue(recordkey::Age, now.value(recordkey::Age));
    const QStringList changed = changedFieldNames(earlier, now);
    if (changed.isEmpty())
        return {};
    return {newHistoryEvent(ctx, historykind::RecordSave, QString(), QString(), key,
                            changed.join(recordtext::HistoryFieldSeparator))};
}

} // namespace

SaveResult savePatientRecord(AppContext &ctx, const PatientRecord &typed, bool today, QString *oldKey,
                             const std::function<void(const SaveResult &)> &onWritten,
                             const std::function<bool(const QString &key)> &keyTakenByOtherBed,
                             const LayoutWithKey &layoutWithKey, StoredRecord *loaded)
{
    SaveResult result;
    if (!today) {
        ctx.prompter->errorMsg(PastDataReadOnlyText);
        return result;
    }
    if (isRestricted(ctx.currentAccount.authority)) {
        ctx.prompter->errorMsg(recordtext::NoRightToSave);
        return result;
    }

    PatientRecord record = typed;
    refreshAge(&record, ctx.clock->now().date());
    result.key = makePatientKey(record);
    result.caption = record.value(recordkey::FamilyName);
    InputFault fault = checkSavable(record, result.key);
    if (fault.ok() && keyTakenByOtherBed && keyTakenByOtherBed(result.key))
        fault = {recordtext::KeyOfOtherBed, recordField(recordkey::FamilyName)->objectName()};
    if (!fault.ok()) {
        ctx.prompter->errorMsg(fault.message);
        result.outcome = SaveResult::Rejected;
        result.focusField = fault.focusField;
        return result;
    }
    const RecordRef ref = RecordRef::today(result.key);
    // encodePatientRecord reports every refusal itself, an unusable key included.
    WardChange change;
    StoredRecord stored;
    if (!encodePatientRecord(ctx, ref, record, &stored, &result.stamp)) {
        result.outcome = SaveResult::Failed;
        return result;
    }
    RecordWrite write(ref, stored, record.value(recordkey::PhotoPath));
    const QString old = oldKey ? *oldKey : QString();
    // What the window read, checked where it was read: the record itself,
    // or the old record of a patient renamed.
    const bool checked = loaded && !loaded->isEmpty() && !old.isEmpty();
    if (checked && old == result.key)
        write.expected = *loaded;
    // A store that keeps pictures takes the bytes; a folder names the file.
    QByteArray photo;
    if (ctx.store->keepsPictures() && !write.photoPath->isEmpty()
        && readPictureFile(*write.photoPath, &photo) == PictureRead::Read)
        write.photo = photo;
    change.writes.append(write);
    const int writeIndex = int(change.writes.size()) - 1;
    // The bed shows what the record now says, on every terminal.
    result.badges = badgesOf(record);
    change.recordBadges.insert(result.key, result.badges);
    change.events << recordSaveEvents(ctx, old, result.key, loaded, stored);
    if (layoutWithKey && !layoutWithKey(result.key, &change)) {
        result.outcome = SaveResult::Failed;
        return result;
    }
    if (!old.isEmpty() && old != result.key) {
        // A missing old record is simply nothing to remove; an old key that
        // is no plain name is never used to delete anything.
        const RecordRef oldRef = RecordRef::today(old);
        if (isPlainFileName(old) && ctx.store->hasRecord(oldRef)) {
            change.removals << oldRef;
            if (checked)
                change.removedAsRead.insert(old, *loaded);
        }
    }
    QString error;
    ChangeResult applied = ctx.store->apply(change, &error);
    if (applied == ChangeResult::Conflict && checked) {
        // Another terminal saved this record since the window read it: the
        // user decides, with the window still holding what was typed.
        const RecordRef readRef = old == result.key ? ref : RecordRef::today(old);
        PatientRecord now;
        StoredRecord nowStored;
        if (readPatientRecord(ctx, readRef, &now, nullptr, &nowStored) == RecordReadResult::Read
            && nowStored != *loaded) {
            const QString question
                = recordtext::SavedElsewhere.arg(now.value(recordkey::SavedByName), now.value(recordkey::SavedAt));
            if (!ctx.prompter->warnYesNoDefNo(question)) {
                result.outcome = SaveResult::Failed;
                return result;
            }
            // Over that save, on purpose.
            if (old == result.key)
                change.writes[writeIndex].expected = nowStored;
            else
                change.removedAsRead.insert(old, nowStored);
            applied = ctx.store->apply(change, &error);
        }
    }
    switch (applied) {
    case ChangeResult::Done:
        break;
    case ChangeResult::Conflict:
        // The bed was taken on another terminal: nothing saved, the window
        // keeps what was typed, and the board shows the other change.
        ctx.prompter->infoMsg(storetext::ChangedElsewhere);
        result.outcome = SaveResult::Failed;
        return result;
    case ChangeResult::Failed:
    case ChangeResult::NotSaved:
    case ChangeResult::Unknown:
        tellChangeFailure(ctx, applied, ErrorSource::RecordSave, error);
        result.outcome = SaveResult::Failed;
        result.outcomeUnknown = applied == ChangeResult::Unknown;
        return result;
    }
    if (loaded)
        *loaded = stored;
    result.outcome = SaveResult::Saved;
    result.updaterText = updaterText(result.stamp.loginId, result.stamp.staffName, result.stamp.savedAt);
    if (oldKey)
        *oldKey = result.key;
    if (onWritten)
        onWritten(result);
    return result;
}

} // namespace velto
