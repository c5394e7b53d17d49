#pragma once
// The ward board: 240 beds in 30 rooms of 8. Bed b lies in room b / 8.
#include <QObject>
#include <optional>

#include "store/wardstore.h"
#include <QString>
#include <QStringList>
#include <QVector>

namespace velto {

// Today's layout as the store holds it: each bed's entry, each room's
// number and colour, as stored texts.
struct SeenLayout {
    QStringList beds, roomNumbers, roomColours;
    QList<BedFacts> facts; // one per bed
};

// Which day the board shows and whether today's board may be written.
struct BoardStatus {
    int shownDay = 0; // index in the date list: 0 is today
    // Set when today's layout did not load whole: the board then never
    // writes its layout for the rest of the run.
    QString layoutFault;     // the reason, naming the file and line
    QString layoutFaultFile; // the layout file that failed ("ROOM.WBD")
    // Set while the ward's store cannot be reached: the board keeps
    // showing the last state, read-only, until it is back.
    QString storeFault;

    bool showsToday() const { return shownDay == 0; }
    // Today's board, read whole, with its store at hand.
    bool writable() const { return showsToday() && layoutFault.isEmpty() && storeFault.isEmpty(); }
};

class BoardModel : public QObject {
    Q_OBJECT
public:
    static constexpr int BedCount = wardshape::BedCount;
    static constexpr int RoomCount = wardshape::RoomCount;
    static constexpr int BedsPerRoom = 8;
    static constexpr int RoomColumns = 6; // 5 rows of 6 rooms
    static constexpr int RoomNumberMaxLength = 20;
    // Colours are kept in their stored form: blue * 65536 + green * 256 + red.
    static constexpr int InitialRoomColour = 14737632; // E0E0E0, light grey

    explicit BoardModel(QObject *parent = nullptr);

    static bool isBed(int bed) { return bed >= 0 && bed < BedCount; }
    static bool isRoom(int room) { return room >= 0 && room < RoomCount; }
    static int roomOf(int bed) { return bed / BedsPerRoom; }
    // What a bed shows for an entry: the text before the first "_",
    // empty when there is no "_".
    static QString captionOf(const QString &entry);

    static int storedColour(int red, int green, int blue);
    static int red(int stored) { return stored & 0xFF; }
    static int green(int stored) { return (stored >> 8) & 0xFF; }
    static int blue(int stored) { return (stored >> 16) & 0xFF; }

    // Out-of-range indexes read as a free bed / an unnumbered grey room.
    QString bedEntry(int bed) const;
    QString bedCaption(int bed) const;
    bool isOccupied(int bed) const { return !bedCaption(bed).isEmpty(); }

    QString roomNumber(int room) const;
    int roomColour(int room) const;

    // Entry and caption always change together; out-of-range calls are ignored.
    void setBedEntry(int bed, const QString &entry);
    void clearBed(int bed) { setBedEntry(bed, QString()); }
    // Two beds' patients change places, each with the facts that are the
    // patient's (plan, today's goal, badges); the beds keep their own
    // (status, reservation).
    void exchangeBeds(int a, int b);

    // What the ward knows of the bed beyond its patient; defaults beyond the ward.
    BedFacts bedFacts(int bed) const;
    void setBedFacts(int bed, const BedFacts &facts);
    void setRoomNumber(int room, const QString &text);
    void setRoomColour(int room, int storedColour);

    // The state before the very first save: free beds, no numbers, grey rooms.
    void reset();
    // Takes other's beds, rooms and stored layout; only the beds and rooms
    // that differ emit a change, so a board shown is repainted only there.
    void assignFrom(const BoardModel &other);

    // Today's layout as the store held it when this board last read or
    // wrote it: a change names each bed and room it changes with what it
    // held there, so that the store refuses the change when another
    // terminal changed the same bed or room. Unset: not read whole.
    const std::optional<SeenLayout> &storedLayout() const { return m_stored; }
    void setStoredLayout(std::optional<SeenLayout> layout) { m_stored = std::move(layout); }
    // The board as it stands now is what the store holds.
    void markStored();
    // The board as it stands, as the store would hold it.
    SeenLayout currentLayout() const;

    // Kept across reset() and assignFrom(): it is the board's, not the layout's.
    const BoardStatus &status() const { return m_status; }
    BoardStatus &status() { return m_status; }

signals:
    void bedChanged(int bed);
    void roomChanged(int room);

private:
    QStringList m_entries;
    QList<BedFacts> m_facts;
    QStringList m_roomNumbers;
    QVector<int> m_roomColours;
    std::optional<SeenLayout> m_stored;
    BoardStatus m_status;
};

} // namespace velto
