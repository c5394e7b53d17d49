/*
 * Keeps each bed's entry and facts and each room's number and colour in lists the constructor
 * fills to full size, so every index passing isBed or isRoom is present. Every setter compares
 * before storing and emits bedChanged or roomChanged only on a real change; reset and assignFrom
 * go through these setters, so a shown board repaints only what differs. m_stored holds the layout
 * as last read or written: markStored copies the current board, assignFrom copies another's, reset
 * clears it.
 */
#include "boardmodel.h"

#include <utility>

namespace velto {

BoardModel::BoardModel(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < BedCount; ++i)
        m_entries.append(QString());
    m_facts.resize(BedCount);
    for (int i = 0; i < RoomCount; ++i) {
        m_roomNumbers.append(QString());
        m_roomColours.append(InitialRoomColour);
    }
}

QString BoardModel::captionOf(const QString &entry)
{
    // Only the first "_" counts: "A_1_2" shows "A", while "A" or "_1" shows nothing, so the bed
    // reads as free.
    const int p = entry.indexOf(QLatin1Char('_'));
    return p < 0 ? QString() : entry.left(p);
}

int BoardModel::storedColour(int red, int green, int blue)
{
    // Each part is masked to one byte first; red 1, green 2, blue 3 give 3*65536 + 2*256 + 1 =
    // 197121.
    return (blue & 0xFF) * 65536 + (green & 0xFF) * 256 + (red & 0xFF);
}

QString BoardModel::bedEntry(int bed) const
{
    return isBed(bed) ? m_entries.at(bed) : QString();
}

QString BoardModel::bedCaption(int bed) const
{
    return captionOf(bedEntry(bed));
}

QString BoardModel::roomNumber(int room) const
{
    return isRoom(room) ? m_roomNumbers.at(room) : QString();
}

int BoardModel::roomColour(int room) const
{
    return isRoom(room) ? m_roomColours.at(room) : InitialRoomColour;
}

void BoardModel::setBedEntry(int bed, const QString &entry)
{
    if (!isBed(bed) || m_entries.at(bed) == entry)
        return;
    m_entries[bed] = entry;
    emit bedChanged(bed);
}

void BoardModel::exchangeBeds(int a, int b)
{
    if (!isBed(a) || !isBed(b) || a == b)
        return;
    // Copied before bed a is overwritten, or b would receive its own entry back.
    const QString entryA = m_entries.at(a);
    setBedEntry(a, m_entries.at(b));
    setBedEntry(b, entryA);
    BedFacts factsA = m_facts.at(a), factsB = m_facts.at(b);
    // Only the patient's facts cross over; every other fact stays with its bed.
    std::swap(factsA.plannedDischarge, factsB.plannedDischarge);
    std::swap(factsA.todaysGoal, factsB.todaysGoal);
    std::swap(factsA.badges, factsB.badges);
    setBedFacts(a, factsA);
    setBedFacts(b, factsB);
}

BedFacts BoardModel::bedFacts(int bed) const
{
    return isBed(bed) ? m_facts.at(bed) : BedFacts();
}

void BoardModel::setBedFacts(int bed, const BedFacts &facts)
{
    if (!isBed(bed) || m_facts.at(bed) == facts)
        return;
    m_facts[bed] = facts;
    emit bedChanged(bed);
}

void BoardModel::setRoomNumber(int room, const QString &text)
{
    if (!isRoom(room) || m_roomNumbers.at(room) == text)
        return;
    m_roomNumbers[room] = text;
    emit roomChanged(room);
}

void BoardModel::setRoomColour(int room, int stored)
{
    // Masked before the comparison, so a value with bits above 24 set matches its stored form and
    // emits nothing.
    stored &= 0xFFFFFF;
    if (!isRoom(room) || m_roomColours.at(room) == stored)
        return;
    m_roomColours[room] = stored;
    emit roomChanged(room);
}

void BoardModel::markStored()
{
    m_stored = currentLayout();
}

SeenLayout BoardModel::currentLayout() const
{
    SeenLayout l;
    for (int bed = 0; bed < BedCount; ++bed)
        l.beds << bedEntry(bed);
    l.facts = m_facts;
    for (int room = 0; room < RoomCount; ++room) {
        l.roomNumbers << roomNumber(room);
        // Stored as decimal text, e.g. "14737632" for the initial grey.
        l.roomColours << QString::number(roomColour(room));
    }
    return l;
}

void BoardModel::reset()
{
    for (int i = 0; i < BedCount; ++i) {
        clearBed(i);
        setBedFacts(i, BedFacts());
    }
    for (int i = 0; i < RoomCount; ++i) {
        setRoomNumber(i, QString());
        setRoomColour(i, InitialRoomColour);
    }
    m_stored.reset();
}

void BoardModel::assignFrom(const BoardModel &other)
{
    for (int i = 0; i < BedCount; ++i) {
        setBedEntry(i, other.bedEntry(i));
        setBedFacts(i, other.bedFacts(i));
    }
    for (int i = 0; i < RoomCount; ++i) {
        setRoomNumber(i, other.roomNumber(i));
        setRoomColour(i, other.roomColour(i));
    }
    // Taken after the setters, which never touch m_stored, so it ends as other's exactly.
    m_stored = other.m_stored;
}

} // namespace velto
