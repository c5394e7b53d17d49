#include "boardcontroller.h"

#include "backup/snapshot.h"
#include "core/appcontext.h"
#include "core/clock.h"
#include "core/eradate.h"
#include "dischargereadmission.h"
#include "record/recordfile.h"
#include "store/wardstore.h"
#include "wardlayout.h"

namespace velto {

BoardController::BoardController(AppContext &ctx)
    : m_ctx(ctx)
    , m_finder([this](const QString &entry) { return readFindFields(entry); })
{
    QObject::connect(&m_model, &BoardModel::bedChanged, this, [this](int bed) { m_finder.forgetBed(bed); });
    if (m_ctx.store)
        m_ctx.store->setChangeListener(
            [this](WardStore::Event e, const ChangeNotice &notice) { storeEvent(e, notice); });
}

BoardController::~BoardController()
{
    if (m_ctx.store)
        m_ctx.store->setChangeListener({});
}

void BoardController::storeEvent(WardStore::Event event, const ChangeNotice &notice)
{
    switch (event) {
    case WardStore::Event::Changed:
        otherTerminalChanged(notice);
        return;
    case WardStore::Event::Lost: {
        // The last state stays on the board, read-only, with the banner:
        // the store's own reason (a folder gone) or the server lost.
        const QString why = m_ctx.store ? m_ctx.store->unavailableText() : QString();
        m_model.status().storeFault = why.isEmpty() ? storetext::ServerLost : why;
        emit storeLost();
        emit stateChanged();
        return;
    }
    case WardStore::Event::Regained:
        m_model.status().storeFault.clear();
        // The notices sent meanwhile are lost: everything is read again.
        otherTerminalChanged(ChangeNotice::all());
        emit storeBack(); // the banner goes even when the reload waits
        emit stateChanged();
        return;
    }
}

void BoardController::otherTerminalChanged(const ChangeNotice &notice)
{
    m_pending.merge(notice);
    if (m_held || (m_holdCheck && m_holdCheck())) {
        m_reloadPending = true;
        return;
    }
    m_reloadPending = false;
    // Without the server the board keeps its last state; once it is back
    // everything is read again.
    if (!m_model.status().storeFault.isEmpty() || !m_ctx.store->reachable())
        return;
    const ChangeNotice n = std::exchange(m_pending, ChangeNotice());
    if (!showsToday()) {
        // A past day does not change; the date list is read again on the
        // way back to today.
        m_changedWhileAway = m_changedWhileAway || n.touchesSnapshots();
        return;
    }
    if ((n.everything || !n.beds.isEmpty() || !n.rooms.isEmpty()) && !refreshTodayLayout()) {
        m_pending = n; // read once the server is back
        return;
    }
    if (n.touchesSnapshots() || m_changedWhileAway) {
        m_changedWhileAway = false;
        setDates(buildDateList(m_ctx));
    }
    // Records may have changed under unchanged beds.
    if (n.everything) {
        m_finder.forgetAll();
    } else {
        for (int bed = 0; bed < BoardModel::BedCount; ++bed) {
            if (n.records.contains(m_model.bedEntry(bed)))
                m_finder.forgetBed(bed);
        }
    }
    emit reloaded();
}

bool BoardController::refreshTodayLayout()
{
    // Read beside the board, then taken bed by bed: a bed that did not
    // change is never shown empty, not even for a moment.
    BoardModel fresh;
    if (!loadWardLayout(m_ctx, fresh, QString()) && !m_ctx.store->reachable())
        return false;
    m_model.assignFrom(fresh);
    // A part that no longer reads whole makes the board read-only, as at the start.
    BoardStatus &status = m_model.status();
    if (status.layoutFault.isEmpty() && !fresh.status().layoutFault.isEmpty()) {
        status.layoutFault = fresh.status().layoutFault;
        status.layoutFaultFile = fresh.status().layoutFaultFile;
        emit stateChanged();
    }
    return true;
}

void BoardController::setHeld(bool held)
{
    m_held = held;
    if (!held && m_reloadPending)
        otherTerminalChanged(ChangeNotice());
}

void BoardController::load()
{
    if (m_ctx.clock)
        m_day = m_ctx.clock->now().date();
    m_selectedBed = 0;
    m_model.status().shownDay = 0;
    setDates(buildDateList(m_ctx));
    m_model.reset();
    loadWardLayout(m_ctx, m_model, QString());
    m_finder.forgetAll();
    emit stateChanged();
}

bool BoardController::selectBed(int bed)
{
    if (!BoardModel::isBed(bed))
        return false;
    m_selectedBed = bed;
    return true;
}

void BoardController::setDates(const QStringList &dates)
{
    m_dates = dates;
    m_dateLabels = dateListLabels(dates, m_ctx.store ? m_ctx.store->incompleteSnapshots() : QStringList());
}

int BoardController::displayDateIndex() const
{
    return m_model.status().shownDay;
}

bool BoardController::changeDisplayDate(int index)
{
    if (!velto::changeDisplayDate(m_ctx, m_model, m_dates, index))
        return false;
    m_finder.forgetAll(); // the same patient's record of another day
    if (index == 0 && m_changedWhileAway) {
        // Another terminal took or deleted a snapshot meanwhile.
        m_changedWhileAway = false;
        setDates(buildDateList(m_ctx));
        emit reloaded();
    }
    emit stateChanged();
    return true;
}

QStringList BoardController::currentDateList() const
{
    return buildDateList(m_ctx);
}

BoardState BoardController::state() const
{
    return boardState(m_ctx, m_model, m_selectedBed);
}

bool BoardController::canStartMove(int bed) const
{
    return canStartBedMove(m_ctx, m_model, bed);
}

bool BoardController::moveBed(int source, int target)
{
    return velto::moveBed(m_ctx, m_model, source, target);
}

bool BoardController::discharge(int bed)
{
    return dischargePatient(m_ctx, m_model, bed);
}

bool BoardController::erase(int bed)
{
    return erasePatient(m_ctx, m_model, bed);
}

bool BoardController::setRoomNumber(int bed, BoardOrigin origin, const RoomNumberDialog &dialog)
{
    return velto::setRoomNumber(m_ctx, m_model, bed, origin, dialog);
}

bool BoardController::setRoomColour(int bed, BoardOrigin origin, const RoomColourDialog &dialog)
{
    return velto::setRoomColour(m_ctx, m_model, bed, origin, dialog);
}

void BoardController::recordSaved(int bed, const QString &key, const SafetyBadges &badges)
{
    // The layout naming key was saved with the record, the badges with the bed.
    if (!BoardModel::isBed(bed))
        return;
    m_model.setBedEntry(bed, key);
    BedFacts facts = m_model.bedFacts(bed);
    facts.badges = badges;
    m_model.setBedFacts(bed, facts);
    m_finder.forgetBed(bed); // its ID or reading may have changed with the same key
    m_model.markStored();
}

bool BoardController::layoutWithBedEntry(int bed, const QString &key, WardChange *change)
{
    return velto::layoutWithBedEntry(m_ctx, m_model, bed, key, change);
}

bool BoardController::keyTakenByOtherBed(int bed, const QString &key) const
{
    return entryInUse(m_model, key, bed);
}

QList<int> BoardController::findPatients(const QString &query, bool namesHidden)
{
    return m_finder.find(m_model, query, namesHidden);
}

std::optional<PatientFindFields> BoardController::readFindFields(const QString &entry)
{
    if (!m_ctx.store)
        return std::nullopt;
    const RecordRef ref = showsToday() ? RecordRef::today(entry) : RecordRef::inSnapshot(snapshotFolder(), entry);
    StoredRecord stored;
    QString error;
    // Quietly: a record that cannot be read is found by the bed's names, and
    // its own window reports the fault when it is opened.
    const StoreRead read = m_ctx.store->readRecord(ref, &stored, &error);
    if (read != StoreRead::Read) {
        // Without the server: what this terminal last read of it.
        if (read != StoreRead::Failed || m_ctx.store->reachable() || !m_ctx.store->lastReadRecord(ref, &stored))
            return std::nullopt;
    }
    return findFieldsOf(decodePatientRecord(stored));
}

bool BoardController::saveLayout()
{
    return saveWardLayout(m_ctx, m_model) == LayoutSaveResult::Saved;
}

bool BoardController::close()
{
    // Today's layout is written whenever the account may write it, not only
    // with the automatic backup: otherwise admissions and moves made since
    // the last save would be gone at the next start.
    if (layoutSavePermitted(m_ctx, m_model))
        saveLayout();
    return autoBackupDue(m_ctx);
}

BoardController::DayTurn BoardController::followClock()
{
    DayTurn turn;
    if (!m_ctx.clock)
        return turn;
    const QDateTime now = m_ctx.clock->now();
    if (!m_day.isValid())
        m_day = now.date();
    // A clock set back leaves today as it was.
    if (now.date() <= m_day)
        return turn;
    turn.turned = true;
    const QDate ended = m_day;
    m_day = now.date();
    turn.endedDay = eraDateOf(ended);
    // Only the first minute still shows the day's end; a board woken later
    // leaves the day to the next backup at close. A lost server has nothing
    // to copy from.
    if (withinDayEndWindow(now) && ended.addDays(1) == m_day && autoBackupDue(m_ctx)
        && m_model.status().storeFault.isEmpty()) {
        // As at close: what the board holds is stored before it is copied.
        if (layoutSavePermitted(m_ctx, m_model))
            saveLayout();
        const SnapshotResult r = copyDayEndSnapshot(m_ctx, ended, m_model.status().layoutFaultFile);
        turn.snapshotTaken = r.ok;
        turn.takenElsewhere = r.takenElsewhere;
    }
    m_ctx.todayEraDate = eraDateOf(m_day);
    const QString shown = m_dates.value(displayDateIndex());
    setDates(buildDateList(m_ctx));
    if (!showsToday()) {
        // The past day stays on the board; the list grew under it.
        const int at = int(m_dates.indexOf(shown));
        if (at > 0) {
            m_model.status().shownDay = at;
        } else {
            m_model.status().shownDay = 0;
            m_model.reset();
            loadWardLayout(m_ctx, m_model, QString());
            m_finder.forgetAll(); // today's records now
            emit stateChanged();
        }
    }
    return turn;
}

} // namespace velto
