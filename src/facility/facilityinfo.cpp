/*
 * Keeps the facility's details (hospital, department, postal code parts, two address lines, phone,
 * fax, mail) as lines of a three-digit key, a colon and the value. The one facilityFields table
 * drives comparing, loading, checking and writing them. Loading reads the bytes through the ward
 * store, decodes every line and places each value by its key. facilityOk runs a save from the
 * form: permission, then checkFacilityInfo, then a write that hands the store the bytes last
 * loaded. A Conflict result reloads the stored version in place of the form's values.
 */
#include "facilityinfo.h"

#include <QHash>
#include <QStringList>
#include <iterator>

#include "core/appcontext.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// Only the half-width space counts as blank: the postal parts are typed
// without the input method, and a value is stored exactly as typed.
QString trimSpaces(const QString &s)
{
    // "  12 3 " gives "12 3"; a full-width space stays part of the value.
    int b = 0;
    int e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

bool blank(const QString &s)
{
    return trimSpaces(s).isEmpty();
}

} // namespace

bool FacilityInfo::operator==(const FacilityInfo &o) const
{
    // Each of the nine values in facilityFields is compared through its member pointer, exactly as
    // stored, with no trimming.
    for (const FacilityField &f : facilityFields()) {
        if (this->*f.member != o.*f.member)
            return false;
    }
    return true;
}

const std::array<FacilityField, 9> &facilityFields()
{
    // The order of this table is the order of the file's lines and of the per-field checks, and
    // each key's number picks its caption in facilityFieldCaption.
    static const std::array<FacilityField, 9> fields {{
        {"001", "txtShisetu", 42, true, &FacilityInfo::hospitalName},
        {"002", "txtKaName", 41, true, &FacilityInfo::departmentName},
        {"003", "txtZip1", 3, false, &FacilityInfo::zip1},
        {"004", "txtZip2", 4, false, &FacilityInfo::zip2},
        {"005", "txtZip3", 42, true, &FacilityInfo::address1},
        {"006", "txtZip4", 41, true, &FacilityInfo::address2},
        {"007", "txtTel", 15, false, &FacilityInfo::tel},
        {"008", "txtFax", 15, false, &FacilityInfo::fax},
        {"009", "txtMail", 42, false, &FacilityInfo::mail},
    }};
    return fields;
}

bool facilityFieldRequired(const FacilityField &f)
{
    static const QStringList required {QStringLiteral("txtShisetu"), QStringLiteral("txtKaName"),
                                       QStringLiteral("txtZip1"),    QStringLiteral("txtZip2"),
                                       QStringLiteral("txtZip3"),    QStringLiteral("txtTel")};
    // Decided by box name. txtZip3 is listed, although checkFacilityInfo lets the second address
    // line stand in for it.
    return required.contains(QString::fromLatin1(f.boxName));
}

QString facilityFieldCaption(const FacilityField &f)
{
    using namespace facilitytext;
    // The postal code's second part and the second address line carry no
    // caption of their own; the one before them names them.
    const QString *captions[] = {&labelHospital, &labelDepartment, &labelZip, &labelZip, &labelAddress,
                                 &labelAddress,  &labelTel,        &labelFax, &labelMail};
    // Key "005" gives index 4, the address caption. A key that does not parse as a number gives 0,
    // so index -1, and the key itself is returned.
    const int index = QByteArray(f.key).toInt() - 1; // "001" .. "009"
    return index >= 0 && index < int(std::size(captions)) ? *captions[index] : QString::fromLatin1(f.key);
}

bool facilityFileExists(const AppContext &ctx)
{
    return ctx.store->hasFacility();
}

bool loadFacilityInfo(AppContext &ctx, FacilityInfo *info, QByteArray *stored)
{
    *info = FacilityInfo();
    QByteArray bytes;
    QString error;
    const StoreRead read = ctx.store->readFacility(&bytes, &error);
    // stored gets the bytes only when they were read and is emptied otherwise; it is what a later
    // save passes as the content it expects to replace.
    if (stored)
        *stored = read == StoreRead::Read ? bytes : QByteArray();
    switch (read) {
    case StoreRead::Missing:
        // No file is no error: info keeps the empty defaults.
        return true;
    case StoreRead::Failed:
        writeErrorLog(ctx, ErrorSource::Facility);
        return false;
    case StoreRead::Read:
        break;
    }
    QStringList lines;
    QList<int> bad;
    textfile::decodeLinesEach(bytes, &lines, &bad);
    // One undecodable line fails the whole load and is logged.
    if (!bad.isEmpty()) {
        writeErrorLog(ctx, ErrorSource::Facility);
        return false;
    }
    QHash<QString, QString FacilityInfo::*> byKey;
    for (const FacilityField &f : facilityFields())
        byKey.insert(QString::fromLatin1(f.key), f.member);
    for (const QString &line : lines) {
        if (line.size() < 4) {
            // A damaged file: keep what was read so far and say so.
            writeErrorLog(ctx, ErrorSource::Facility);
            return false;
        }
        // The first three characters are the key and the fourth is skipped unchecked: "003:123"
        // sets zip1 to "123". An unknown key is ignored, and an empty line, being shorter than
        // four, fails the load.
        const auto it = byKey.constFind(line.left(3));
        if (it != byKey.constEnd())
            info->*(it.value()) = line.mid(4); // a later line of a key wins
    }
    return true;
}

bool facilityCanSave(const AppContext &ctx)
{
    return !isRestricted(ctx.currentAccount.authority);
}

FacilityCheck checkFacilityInfo(FacilityInfo *info)
{
    // Required values are tested in box order, and the first blank one is returned with its box
    // name so the form can point at it.
    if (blank(info->hospitalName))
        return {QStringLiteral("病院名を入力してください"), QStringLiteral("txtShisetu")};
    if (blank(info->departmentName))
        return {QStringLiteral("科名を入力してください"), QStringLiteral("txtKaName")};
    if (blank(info->zip1))
        return {QStringLiteral("郵便番号上３桁を入力してください"), QStringLiteral("txtZip1")};
    if (blank(info->zip2))
        return {QStringLiteral("郵便番号下４桁を入力してください"), QStringLiteral("txtZip2")};
    if (blank(info->tel))
        return {QStringLiteral("TELを入力してください"), QStringLiteral("txtTel")};
    if (blank(info->address1) && blank(info->address2))
        return {QStringLiteral("住所を入力してください"), QStringLiteral("txtZip3")};
    // With only the second address line filled, it moves up into the first. info is changed in
    // place, so the moved value is what gets saved.
    if (blank(info->address1)) {
        info->address1 = info->address2;
        info->address2.clear();
    }
    // Only the lengths are tested; the parts need not be digits.
    if (trimSpaces(info->zip1).size() != 3)
        return {QStringLiteral("入力数が足りません"), QStringLiteral("txtZip1")};
    if (trimSpaces(info->zip2).size() != 4)
        return {QStringLiteral("入力数が足りません"), QStringLiteral("txtZip2")};
    // Refused here, by the box's caption: the file write would only say
    // that the file failed, with no box to correct.
    for (const FacilityField &f : facilityFields()) {
        const QString why = textfile::fieldRefusal(facilityFieldCaption(f), info->*f.member);
        if (!why.isEmpty())
            return {why, QString::fromLatin1(f.boxName)};
    }
    // An empty FacilityCheck means every test passed.
    return {};
}

namespace {

ChangeResult writeFacilityFile(AppContext &ctx, const FacilityInfo &info, QByteArray *loaded, QString *error)
{
    QStringList lines;
    for (const FacilityField &f : facilityFields())
        lines << QString::fromLatin1(f.key) + QLatin1Char(':') + info.*f.member;
    QByteArray bytes;
    // The name only appears in a refusal's message; the store decides where the bytes go.
    if (!textfile::encodeLines(QStringLiteral("HOSPITAL_INFO.WBD"), lines, &bytes, error))
        return ChangeResult::Failed;
    // The bytes last loaded go along as the content this save expects to replace. On Done they
    // become the new expected content, so a second save from the same form compares against what
    // it just wrote.
    const ChangeResult result
        = ctx.store->writeFacility(bytes, loaded ? std::optional<QByteArray>(*loaded) : std::nullopt, error);
    if (result == ChangeResult::Done && loaded)
        *loaded = bytes;
    return result;
}

void showWriteFailure(AppContext &ctx, const QString &error)
{
    ctx.prompter->errorMsg(QStringLiteral("施設情報を保存できませんでした。") + QLatin1Char('\r') + error);
}

} // namespace

bool saveFacilityInfo(AppContext &ctx, const FacilityInfo &info)
{
    QString error;
    // No expected content is passed here, and every result other than Done is shown as a failure.
    if (writeFacilityFile(ctx, info, nullptr, &error) == ChangeResult::Done)
        return true;
    showWriteFailure(ctx, error);
    return false;
}

FacilityOkResult facilityOk(AppContext &ctx, FacilityInfo *info, QByteArray *loaded)
{
    BusyGuard busy(ctx.busy);
    // Without the right to save, a default result is returned and nothing is shown.
    if (!facilityCanSave(ctx))
        return {};
    const FacilityCheck check = checkFacilityInfo(info);
    if (!check.ok()) {
        // The busy state ends before any message box, so it is not held while the user reads.
        busy.release();
        ctx.prompter->errorMsg(check.message);
        return {false, check.fieldName};
    }
    QString error;
    const ChangeResult written = writeFacilityFile(ctx, *info, loaded, &error);
    busy.release();
    if (written == ChangeResult::Conflict) {
        // Another terminal saved first: show theirs, nothing merged.
        ctx.prompter->infoMsg(storetext::ChangedElsewhere);
        // Both the form's values and the loaded bytes are replaced by the stored ones, so the next
        // save expects that version.
        loadFacilityInfo(ctx, info, loaded);
        FacilityOkResult r;
        r.reloaded = true;
        return r;
    }
    // These two results go to tellChangeFailure with no text of their own; the returned result is
    // otherwise the same as for a failed write.
    if (written == ChangeResult::NotSaved || written == ChangeResult::Unknown) {
        tellChangeFailure(ctx, written, QString());
        return {false, QString(), true};
    }
    if (written != ChangeResult::Done) {
        // The form stays open with what was typed; the old file is whole.
        showWriteFailure(ctx, error);
        return {false, QString(), true};
    }
    return {true, QString()};
}

} // namespace velto
