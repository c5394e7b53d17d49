/*
 * Loads the ward's layout parts (bed entries, room numbers, room colours and bed facts) from the
 * store into the BoardModel, and builds and saves changes against what was last loaded. For
 * today's board, loadWardLayout records what it read as the model's stored layout. layoutChange
 * compares the model with that record to find the beds and rooms that differ, and it checks that
 * every value can be encoded before it fills the change. saveWardLayout applies such a change
 * through the store and then marks the model stored. changeDisplayDate saves today's layout before
 * moving the board to a snapshot.
 */
#include "wardlayout.h"

#include <QDateTime>
#include <algorithm>

#include "boardhistory.h"
#include "boardmodel.h"
#include "core/appcontext.h"
#include "core/busy.h"
#include "core/eradate.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/errorsource.h"

namespace velto {

namespace {

QString layoutLineText(const QString &file, int line)
{
    return QStringLiteral("%1の%2行目").arg(file).arg(line);
}

// Lines past a file's count are a fault unless they are all empty (a file
// ended by an extra line break). Returns the first offending line (from 1),
// or 0.
int extraLine(const QStringList &lines, int count)
{
    for (int i = count; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            return i + 1;
    }
    return 0;
}

// A stored colour: decimal digits only, within 24 bits.
bool parseColour(const QString &line, int *colour)
{
    const QString t = line.trimmed();
    // A limit of ten characters keeps toLongLong within range. The digit check also rejects a
    // sign, so only values from 0 to 16777215 (0xFFFFFF) pass.
    if (t.isEmpty() || t.size() > 10)
        return false;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const qlonglong v = t.toLongLong();
    if (v > 0xFFFFFF)
        return false;
    *colour = int(v);
    return true;
}

} // namespace

bool loadWardLayout(AppContext &ctx, BoardModel &model, const QString &snapshot)
{
    BusyGuard busy(ctx.busy);
    // An empty snapshot name means today's layout; only today's board records a fault and a stored
    // layout.
    const bool today = snapshot.isEmpty();
    // fail always returns false. It keeps only the first fault of today's board, so the status
    // names the earliest bad file and line. The busy state is released before the error log is
    // written.
    auto fail = [&](const QString &part, int line) {
        BoardStatus &status = model.status();
        if (today && status.layoutFault.isEmpty()) {
            status.layoutFault = layoutLineText(part, line);
            status.layoutFaultFile = part;
        }
        busy.release();
        writeErrorLog(ctx, ErrorSource::LayoutLoad);
        return false;
    };

    const StoredLayout stored = ctx.store->readLayout(snapshot);
    // A server out of reach says nothing of the layout: the banner tells.
    if (stored.beds.state == StoreRead::Failed && !ctx.store->reachable())
        return false;
    // Each bed's facts; a file no version wrote is shown as nothing and
    // makes today's board read-only, like a damaged layout part.
    bool factsWhole = true;
    // When the facts fail to read, the fault is reported but loading goes on with the other parts,
    // and factsWhole turns the result false at the end. When the facts are read, a bed absent from
    // stored.facts gets value()'s default.
    if (stored.factsState == StoreRead::Read) {
        for (int bed = 0; bed < BoardModel::BedCount; ++bed)
            model.setBedFacts(bed, stored.facts.value(bed));
    } else if (stored.factsState == StoreRead::Failed) {
        factsWhole = fail(BedFactsFile, stored.factsBadLine);
    }
    // A missing part ends the loading quietly there.
    auto usable = [&](const QString &name, const LayoutPart &part, bool *ok) {
        *ok = true;
        // *ok stays true for a missing part and becomes fail's false for a damaged one; in both
        // cases the caller returns *ok and reads no further part.
        if (part.state == StoreRead::Missing)
            return false;
        if (part.state == StoreRead::Failed) {
            *ok = fail(name, part.badLine);
            return false;
        }
        return true;
    };
    bool ok = true;
    if (!usable(layoutfile::Beds, stored.beds, &ok))
        return ok;
    const QStringList &beds = stored.beds.lines;
    // At most BedCount entries are set, and they stay set even when an extra line then fails the
    // load; beds past the file's last line keep their state.
    for (int i = 0; i < beds.size() && i < BoardModel::BedCount; ++i)
        model.setBedEntry(i, beds.at(i));
    if (const int extra = extraLine(beds, BoardModel::BedCount))
        return fail(layoutfile::Beds, extra);

    if (!usable(layoutfile::RoomNumbers, stored.roomNumbers, &ok))
        return ok;
    const QStringList &numbers = stored.roomNumbers.lines;
    for (int i = 0; i < numbers.size() && i < BoardModel::RoomCount; ++i)
        model.setRoomNumber(i, numbers.at(i));
    if (const int extra = extraLine(numbers, BoardModel::RoomCount))
        return fail(layoutfile::RoomNumbers, extra);

    if (!usable(layoutfile::RoomColours, stored.roomColours, &ok))
        return ok;
    const QStringList &colours = stored.roomColours.lines;
    for (int i = 0; i < colours.size() && i < BoardModel::RoomCount; ++i) {
        int colour = 0;
        // Colours before a bad one stay applied; the failing line is reported counting from 1.
        if (!parseColour(colours.at(i), &colour))
            return fail(layoutfile::RoomColours, i + 1);
        model.setRoomColour(i, colour);
    }
    if (const int extra = extraLine(colours, BoardModel::RoomCount))
        return fail(layoutfile::RoomColours, extra);
    // This is reached only after all three layout parts have been read; a facts fault was reported
    // at its place, but it makes the result false only here.
    if (!factsWhole)
        return false;
    // The lines as read become the baseline that layoutChange compares against. Where a file is
    // shorter than its count, value() on the baseline yields the default, so those beds and rooms
    // compare as empty.
    if (today)
        model.setStoredLayout(SeenLayout {beds, numbers, colours, model.currentLayout().facts});
    return true;
}

QString layoutReadOnlyText(const BoardStatus &status)
{
    // A store fault takes precedence over a layout fault.
    if (!status.storeFault.isEmpty())
        return status.storeFault;
    if (status.layoutFault.isEmpty())
        return QString();
    return QStringLiteral("読み取り専用：部屋の配置を最後まで読み込めなかったため、変更できません（")
           + status.layoutFault + QStringLiteral("）。");
}

bool canChange(const AppContext &ctx, const BoardModel &model)
{
    return !isRestricted(ctx.currentAccount.authority) && model.status().writable();
}

QString layoutNotSavedText(const QString &detail)
{
    QString text = QStringLiteral("部屋の配置を保存できませんでした。");
    if (!detail.isEmpty())
        text += QLatin1Char('\r') + detail;
    return text;
}

bool layoutChange(const BoardModel &model, int bed, const QString &entry, WardChange *change, QString *error,
                  const std::optional<BedFacts> &facts)
{
    // A bed of -1, as saveWardLayout passes, changes nothing, so only the model's existing
    // differences are collected.
    SeenLayout now = model.currentLayout();
    if (BoardModel::isBed(bed)) {
        now.beds[bed] = entry;
        if (facts)
            now.facts[bed] = *facts;
    }
    WardChange layout;
    const std::optional<SeenLayout> &seen = model.storedLayout();
    // Without a baseline, every bed and room is written, and each bed carries its facts.
    if (!seen) {
        layout.setWholeLayout(now.beds, now.roomNumbers, now.roomColours);
        for (BedChange &c : layout.beds)
            c.facts = now.facts.value(c.bed);
    } else {
        layout.savesLayout = true;
        for (int b = 0; b < BoardModel::BedCount; ++b) {
            const BedFacts seenFacts = seen->facts.value(b);
            const bool factsDiffer = now.facts.value(b) != seenFacts;
            // Beds whose entry and facts both match the baseline are left out. The facts before
            // and after are filled only when the facts differ.
            if (now.beds.at(b) == seen->beds.value(b) && !factsDiffer)
                continue;
            BedChange c {b, seen->beds.value(b), now.beds.at(b)};
            if (factsDiffer) {
                c.factsBefore = seenFacts;
                c.facts = now.facts.value(b);
            }
            layout.beds.append(c);
        }
        for (int r = 0; r < BoardModel::RoomCount; ++r) {
            const RoomFacts before {seen->roomNumbers.value(r), seen->roomColours.value(r)};
            const RoomFacts after {now.roomNumbers.at(r), now.roomColours.at(r)};
            if (after != before)
                layout.rooms.append({r, before, after});
        }
    }
    // Checked before anything is written, so a value the layout cannot hold
    // leaves it as it was.
    QStringList bedTexts, numberTexts, colourTexts, factTexts;
    for (const BedChange &c : std::as_const(layout.beds)) {
        bedTexts << c.after;
        if (c.facts)
            factTexts << bedFactsLine(*c.facts);
    }
    for (const RoomChange &c : std::as_const(layout.rooms)) {
        numberTexts << c.after.number;
        colourTexts << c.after.colour;
    }
    const QList<QPair<QString, const QStringList *>> parts {{layoutfile::Beds, &bedTexts},
                                                            {layoutfile::RoomNumbers, &numberTexts},
                                                            {layoutfile::RoomColours, &colourTexts},
                                                            {BedFactsFile, &factTexts}};
    // Only the encoding's success matters and the bytes are discarded. The first part that cannot
    // hold a value returns false with its error in *error, and change is then left untouched.
    for (const auto &part : parts) {
        QByteArray bytes;
        if (!textfile::encodeLines(part.first, *part.second, &bytes, error))
            return false;
    }
    // Only the layout fields are replaced; change->events stays as the caller set it.
    change->savesLayout = true;
    change->beds = layout.beds;
    change->rooms = layout.rooms;
    return true;
}

bool layoutWithBedEntry(AppContext &ctx, const BoardModel &model, int bed, const QString &entry, WardChange *change,
                        const std::optional<BedFacts> &facts)
{
    if (!BoardModel::isBed(bed))
        return false;
    QString error;
    if (!layoutChange(model, bed, entry, change, &error, facts)) {
        if (ctx.prompter)
            ctx.prompter->errorMsg(layoutNotSavedText(error));
        return false;
    }
    // Events are placed only after the layout change has succeeded.
    placeEventsAtBed(model, bed, &change->events);
    return true;
}

QString changedElsewhereText()
{
    return storetext::ChangedElsewhere;
}

void showChangedElsewhere(AppContext &ctx, BoardModel &model)
{
    if (ctx.prompter)
        ctx.prompter->infoMsg(changedElsewhereText());
    // The board is emptied first, as on a change of day, so only what the store holds now is
    // shown.
    model.reset();
    loadWardLayout(ctx, model, QString());
}

bool layoutSavePermitted(const AppContext &ctx, const BoardModel &model)
{
    // A snapshot on the board must never overwrite today's layout, nor a
    // board that is missing part of today's files.
    const BoardStatus &status = model.status();
    return hasFullAuthority(ctx.currentAccount.authority) && status.showsToday() && status.layoutFault.isEmpty();
}

LayoutSaveResult saveWardLayout(AppContext &ctx, BoardModel &model, const QList<HistoryEvent> &events)
{
    if (!layoutSavePermitted(ctx, model))
        return LayoutSaveResult::NotPermitted;

    WardChange change;
    QString error;
    // A bed of -1 names no bed, so the change is the model's whole difference from the baseline.
    if (!layoutChange(model, -1, QString(), &change, &error)) {
        if (ctx.prompter)
            ctx.prompter->errorMsg(layoutNotSavedText(error));
        return LayoutSaveResult::Failed;
    }
    change.events = events;
    // The three parts change together, also across a crash.
    switch (const ChangeResult result = ctx.store->apply(change, &error)) {
    case ChangeResult::Done:
        break;
    case ChangeResult::Conflict:
        showChangedElsewhere(ctx, model);
        return LayoutSaveResult::Conflict;
    case ChangeResult::Failed:
    case ChangeResult::NotSaved:
    case ChangeResult::Unknown:
        // Each of these outcomes is reported to the user by tellChangeFailure, and the model is
        // not marked stored.
        tellChangeFailure(ctx, result, ErrorSource::LayoutSave, error);
        return LayoutSaveResult::Failed;
    }
    // markStored follows only a Done apply.
    model.markStored();
    return LayoutSaveResult::Saved;
}

QString snapshotAt(const QStringList &dateList, int index)
{
    // Index 0 is today, so it maps to the empty name, as an index outside the list does.
    if (index <= 0 || index >= dateList.size())
        return QString();
    return dateList.at(index);
}

bool changeDisplayDate(AppContext &ctx, BoardModel &model, const QStringList &dateList, int index)
{
    // Unlike snapshotAt, this refuses an index outside the list.
    if (index < 0 || index >= dateList.size())
        return false;
    BusyGuard busy(ctx.busy);
    // Only a Failed save keeps the board on today. NotPermitted (an account without full
    // authority, or a faulty layout) and Conflict (today already reloaded) both go on to the new
    // date.
    if (model.status().showsToday() && index != 0) {
        if (saveWardLayout(ctx, model) == LayoutSaveResult::Failed)
            return false;
    }
    model.status().shownDay = index;
    // Another day starts from an empty board: a snapshot lacking a layout
    // file must not show the previous day's patients as its own.
    model.reset();
    // The load's result is not passed on, because its faults are reported inside it; true means
    // only that the date changed.
    loadWardLayout(ctx, model, snapshotAt(dateList, index));
    return true;
}

} // namespace velto
