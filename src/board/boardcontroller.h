#pragma once
// The board's state (the model, the selected bed, the display dates) and
// the operations the board window asks for. Every operation acts on the
// bed it is given; the window passes the selected one.
#include <QObject>
#include <QStringList>
#include <functional>

#include "bedops.h"
#include "boardcommands.h"
#include "boardmodel.h"
#include "patientfind.h"
#include "store/wardstore.h"

namespace velto {
struct AppContext;

class BoardController : public QObject {
    Q_OBJECT
public:
    explicit BoardController(AppContext &ctx);
    ~BoardController() override;
    BoardController(const BoardController &) = delete;
    BoardController &operator=(const BoardController &) = delete;

    AppContext &context() { return m_ctx; }
    BoardModel &model() { return m_model; }
    const BoardModel &model() const { return m_model; }

    // Today's board: the first bed selected, the date list rebuilt and
    // today's layout read.
    void load();

    int selectedBed() const { return m_selectedBed; }
    // Beds outside the board are ignored; returns whether bed was taken.
    bool selectBed(int bed);

    // Today first, then the snapshots, by name.
    const QStringList &dates() const { return m_dates; }
    // The same as the date list shows them: a snapshot whose backup did not
    // complete is marked "（不完全）".
    const QStringList &dateLabels() const { return m_dateLabels; }
    int displayDateIndex() const;
    bool showsToday() const { return displayDateIndex() == 0; }
    // The day shown and the store's and layout's health.
    const BoardStatus &status() const { return m_model.status(); }
    // False when the board stays where it was (today could not be saved).
    bool changeDisplayDate(int index);
    // A new list after a snapshot was made or deleted.
    void setDates(const QStringList &dates);
    QStringList currentDateList() const;
    // Folder of the display date's layout ("DB" or the snapshot's).
    QString snapshotFolder() const { return showsToday() ? QString() : m_dates.value(displayDateIndex()); }

    BoardState state() const;
    bool isEnabled(BoardCommand command) const { return commandEnabled(command, state()); }

    bool canStartMove(int bed) const;
    bool moveBed(int source, int target);
    bool discharge(int bed);
    bool erase(int bed);
    bool setRoomNumber(int bed, BoardOrigin origin, const RoomNumberDialog &dialog);
    bool setRoomColour(int bed, BoardOrigin origin, const RoomColourDialog &dialog);
    // A record saved for bed: it names the record's key from now on and
    // shows the record's badges.
    void recordSaved(int bed, const QString &key, const SafetyBadges &badges = {});
    // The layout with bed naming key instead, for a record save.
    bool layoutWithBedEntry(int bed, const QString &key, WardChange *change);
    // Whether a bed other than bed holds key.
    bool keyTakenByOtherBed(int bed, const QString &key) const;

    // Another terminal changed the ward (the database store): what the
    // notice names is read again, at once or, while held, as soon as it is
    // released; the beds and rooms that differ change, the others stay as
    // they are shown. A snapshot day on the board stays as it is.
    void otherTerminalChanged(const ChangeNotice &notice = ChangeNotice::all());
    // What the store tells: another terminal's change, the server lost or back.
    void storeEvent(WardStore::Event event, const ChangeNotice &notice = ChangeNotice::all());
    // Held while the user is in the middle of a change (a question, the
    // record window, a drag), so that the board never changes under a
    // decision; the change is then checked against what the user saw.
    void setHeld(bool held);
    bool held() const { return m_held; }
    // Asked when another terminal's change arrives: true holds it back.
    void setHoldCheck(std::function<bool()> check) { m_holdCheck = std::move(check); }
    // Whether another terminal's change waits for the board to be released.
    bool reloadPending() const { return m_reloadPending; }

    // The beds whose patient matches query, in bed order; by patient ID
    // alone with names hidden. The shown day's records are read once per bed
    // and kept until that bed or its record changes.
    QList<int> findPatients(const QString &query, bool namesHidden);

    // Writes today's layout; false when it was not written.
    bool saveLayout();
    // The board closes: today's layout is written when the account may write
    // it. Returns whether the automatic backup is due now.
    bool close();

    // What the clock's passing midnight did, for the window to show.
    struct DayTurn {
        bool turned = false;         // a new day: today's date and the date list changed
        bool snapshotTaken = false;  // this board took the ended day's snapshot
        bool takenElsewhere = false; // another terminal took it first
        QString endedDay;            // the ended day's name
    };
    // Asked about once a second. In the first minute of a new day a board
    // left open takes the ended day's snapshot, on the conditions of the
    // backup at close, once per day; then today becomes the new day.
    DayTurn followClock();

signals:
    // Another terminal's change is on the board (its beds, rooms or dates).
    void reloaded();
    // The store cannot be reached (the banner's text is status().storeFault);
    // the board keeps its last state, read-only.
    void storeLost();
    // The store is back; everything is read again, now or once released.
    void storeBack();
    // The day shown, or whether the board may be changed, is not what it was.
    void stateChanged();

private:
    std::optional<PatientFindFields> readFindFields(const QString &entry);
    // Today's layout read again and taken bed by bed; false when the server
    // went meanwhile (the board keeps what it shows).
    bool refreshTodayLayout();

    AppContext &m_ctx;
    BoardModel m_model;
    QStringList m_dates;
    QStringList m_dateLabels;
    int m_selectedBed = 0;
    bool m_held = false;
    bool m_reloadPending = false;
    ChangeNotice m_pending;          // what arrived while held
    bool m_changedWhileAway = false; // snapshot days taken or deleted while a past day was shown
    QDate m_day;                     // the day the board shows as today
    std::function<bool()> m_holdCheck;
    PatientFinder m_finder;
};

} // namespace velto
