/*
 * Lays out and fills page 1 of the patient summary. resetItems builds one ItemGroup per Group
 * value, each a list of labels and value items placed by coordinates. fillItems then writes record
 * values into those items by their position in each list, so the indexes in fillItems and in
 * PersonalItem must follow the order in which resetItems lists the items. fillItems builds the
 * layout itself when the groups are missing, so it can be called first. sectionFrames and
 * innerBoxes return the section rectangles and the remark-box rectangles for the same layout.
 */
#include "record/recordfields.h"
#include "summarypages.h"
#include "summarytexts.h"

namespace velto::print {

namespace {
// Slots of m_groups. GroupCount is both the size resetItems gives the vector and the size
// fillItems checks for.
enum Group {
    Head,
    Personal,
    Diagnosis,
    PastHistory,
    Person,
    Medication,
    Progress,
    Vital,
    Infection,
    Allergy,
    Disability,
    Devices,
    GroupCount
};

// Value items of the personal group, after the heading and the labels.
enum PersonalItem {
    // Each value is the item's position in the Personal list built by resetItems. Item 0 is the
    // section heading and item 1 the ふりがな label, so the first reading is item 2. Adding or
    // removing a label there shifts every later value.
    Kana1 = 2,
    Kana2 = 3,
    Kanji1 = 5,
    Kanji2 = 6,
    Birth = 8,
    Blood = 10,
    Sex = 12,
    // Zip, Address1 and Address2 have no labels between them, so the numbers run on without gaps
    // until the TEL label at item 16.
    Zip = 13,
    Address1 = 14,
    Address2 = 15,
    Tel = 17,
    Emergency = 19
};
} // namespace

void SummaryPage1::resetItems()
{
    // Replaces any earlier groups. Each slot is then assigned by Group value, so the order of the
    // assignments below does not matter.
    m_groups = QVector<ItemGroup>(GroupCount);
    m_groups[Head] = headGroup(177, 187, 1);
    m_groups[Personal] = {
        labelAt(20, 17, QStringLiteral("個人情報")),
        labelAt(20, 23, QStringLiteral("ふりがな")),
        itemAt(36, 23),
        itemAt(56, 23),
        labelAt(20, 28, QStringLiteral("氏　　名")),
        itemAt(36, 28),
        itemAt(56, 28),
        labelAt(20, 33, QStringLiteral("生年月日")),
        itemAt(36, 33),
        labelAt(20, 37, QStringLiteral("血液型")),
        itemAt(36, 37),
        labelAt(20, 41, QStringLiteral("性別")),
        itemAt(36, 41),
        itemAt(79, 22),
        itemAt(79, 27),
        itemAt(82, 31),
        labelAt(86, 37, QStringLiteral("TEL 自宅")),
        itemAt(112, 37),
        labelAt(93, 42, QStringLiteral("緊急連絡先")),
        itemAt(112, 42),
    };
    // The fourth argument is 3 here, then 8, 8, 18 and 40 below. For the first four sections it
    // matches the count fillItems passes to lineKeys for that section.
    m_groups[Diagnosis] = lineSection(QStringLiteral("診断名"), 20, 49, 3, 19, 52, 3);
    m_groups[PastHistory] = lineSection(QStringLiteral("既往歴"), 20, 64, 8, 19, 68, 3);
    m_groups[Person] = lineSection(QStringLiteral("家族背景（キーパーソン）"), 20, 96, 8, 19, 100, 3);
    m_groups[Medication] = lineSection(QStringLiteral("服薬内容"), 20, 129, 18, 19, 134, 3);
    m_groups[Progress] = lineSection(QStringLiteral("現在までの経過"), 115, 64, 40, 114, 68, 3);
    m_groups[Vital] = {
        labelAt(114, 49, QStringLiteral("最終バイタルサイン")),
        // Spaced so that a height and a weight of five characters each keep
        // a gap to the next item and to the frame's right edge.
        itemAt(113, 54),
        itemAt(140, 54),
        itemAt(113, 58),
        itemAt(140, 58),
        itemAt(160, 58),
        itemAt(182, 58),
    };
    // Item 1 takes the infection name and item 2 is the 備考 label. The five remark lines added next
    // become items 3 to 7, which is why fillItems starts their lines at 3.
    m_groups[Infection]
        = {labelAt(19, 193, QStringLiteral("感染症")), itemAt(20, 197), labelAt(22, 201, QStringLiteral("備考"))};
    m_groups[Infection] += linesAt(5, 20, 205, 3);
    m_groups[Allergy] = {labelAt(114, 193, QStringLiteral("アレルギー")), itemAt(115, 197),
                         labelAt(117, 201, QStringLiteral("備考"))};
    m_groups[Allergy] += linesAt(5, 115, 205, 3);
    // Items 1 to 3 hold sight, hearing and paralysis, and item 4 is the 備考 label. The remark lines
    // therefore begin at item 5.
    m_groups[Disability] = {labelAt(20, 225, QStringLiteral("障　害")), itemAt(20, 229), itemAt(20, 233),
                            itemAt(20, 238), labelAt(22, 242, QStringLiteral("備考"))};
    m_groups[Disability] += linesAt(5, 20, 246, 3);
    // Two value items for the two equipment lines, numbered 078 and 079 in the field table.
    m_groups[Devices] = {labelAt(20, 266, QStringLiteral("装具・器具")), itemAt(20, 270), itemAt(20, 274)};
}

void SummaryPage1::fillItems(const SummaryInput &input)
{
    // Builds the layout on demand: a page filled before resetItems, or one whose groups changed in
    // number, gets the full layout first, since every index below assumes it.
    if (m_groups.size() != GroupCount)
        resetItems();
    const PatientRecord &r = input.record;
    auto v = [&r](const QString &key) { return r.value(key); };

    setText(m_groups[Head], 1, input.printDate);

    ItemGroup &p = m_groups[Personal];
    setText(p, Kana1, v(recordkey::FamilyReading));
    setText(p, Kana2, v(recordkey::GivenReading));
    setText(p, Kanji1, v(recordkey::FamilyName));
    setText(p, Kanji2, v(recordkey::GivenName));
    // The four birth parts are joined with no separator, so any era, unit or spacing has to come
    // from the stored values themselves.
    setText(p, Birth, v(recordkey::Era) + v(recordkey::Year) + v(recordkey::Month) + v(recordkey::Day));
    setText(p, Blood, bloodTypeText(v(recordkey::BloodType), v(recordkey::Rh)));
    setText(p, Sex, v(recordkey::Sex));
    setText(p, Zip, postalCodeText(v(recordkey::PostalCodeHead), v(recordkey::PostalCodeTail)));
    setText(p, Address1, v(recordkey::Prefecture) + v(recordkey::Address));
    setText(p, Address2, v(recordkey::AddressMore));
    setText(p, Tel, v(recordkey::HomePhone));
    setText(p, Emergency,
            emergencyContactText(v(recordkey::EmergencyPhone), v(recordkey::EmergencyName),
                                 v(recordkey::EmergencyRelation)));

    // Each section's lines start at item 1, just after its heading. lineKeys(22, 3) matches the
    // three diagnosis lines that the field table numbers 022 to 024.
    fillLines(m_groups[Diagnosis], 1, r, lineKeys(22, 3));
    fillLines(m_groups[PastHistory], 1, r, lineKeys(25, 8));
    fillLines(m_groups[Person], 1, r, lineKeys(112, 8));
    fillLines(m_groups[Medication], 1, r, lineKeys(33, 18));
    fillLines(m_groups[Progress], 1, r, progressKeys());

    ItemGroup &vital = m_groups[Vital];
    // Items 1 to 6 follow resetItems' order. The upper row holds last pressure and pulse; the
    // lower row holds mean pressure, temperature, height and weight.
    setText(vital, 1,
            QStringLiteral("最終血圧 ") + v(recordkey::LastSystolic) + QStringLiteral("/")
                + v(recordkey::LastDiastolic));
    setText(vital, 2, pulseText(v(recordkey::Pulse), v(recordkey::PulseRhythm)));
    setText(vital, 3,
            QStringLiteral("平均血圧 ") + v(recordkey::MeanSystolic) + QStringLiteral("/")
                + v(recordkey::MeanDiastolic));
    setText(vital, 4, QStringLiteral("体温 ") + v(recordkey::Temperature) + QStringLiteral("℃"));
    setText(vital, 5, QStringLiteral("身長 ") + v(recordkey::Height) + QStringLiteral(" ㎝"));
    setText(vital, 6, QStringLiteral("体重 ") + v(recordkey::Weight) + QStringLiteral(" ㎏"));

    // The remark lines start at item 3, after the value item and the 備考 label. The same applies to
    // allergy below.
    setText(m_groups[Infection], 1, textOrDefault(v(recordkey::Infection), QStringLiteral("なし")));
    fillLines(m_groups[Infection], 3, r, lineKeys(59, 5));
    setText(m_groups[Allergy], 1, textOrDefault(v(recordkey::Allergy), QStringLiteral("なし")));
    fillLines(m_groups[Allergy], 3, r, lineKeys(65, 5));

    ItemGroup &s = m_groups[Disability];
    // prepend runs on whatever textOrDefault returns, so the 視力： prefix is printed with the stored
    // value and with the なし fallback alike.
    setText(s, 1, textOrDefault(v(recordkey::Sight), QStringLiteral("なし")).prepend(QStringLiteral("視力：")));
    setText(s, 2, textOrDefault(v(recordkey::Hearing), QStringLiteral("なし")).prepend(QStringLiteral("聴力：")));
    // Paralysis gets no fallback, so an empty value prints the prefix alone. New records start
    // this key at なし through recordInitialValue.
    setText(s, 3, QStringLiteral("麻痺：") + v(recordkey::Paralysis));
    fillLines(s, 5, r, lineKeys(73, 5));

    fillLines(m_groups[Devices], 1, r, lineKeys(78, 2));
}

// One rectangle per section, in the same coordinates as the items. Left-column frames end at x 109
// and right-column frames start at 112, between the left items at x 19 to 20 and the right ones at
// 113 to 115.
QVector<FrameRect> SummaryPage1::sectionFrames() const
{
    return {
        {17, 19, 204, 47, 20, 33},      // 個人情報
        {17, 50, 109, 62, 19, 30},      // 診断名
        {17, 65, 109, 93, 19, 31},      // 既往歴
        {17, 97, 109, 125, 19, 58},     // 家族背景
        {17, 130, 109, 191, 19, 34},    // 服薬内容
        {112, 50, 204, 62, 114, 143},   // 最終バイタルサイン
        {112, 65, 204, 191, 114, 138},  // 現在までの経過
        {17, 194, 108, 223, 19, 30},    // 感染症
        {112, 194, 204, 223, 114, 131}, // アレルギー
        {17, 226, 204, 264, 19, 37},    // 障害
        {17, 267, 204, 279, 19, 37},    // 装具・器具
    };
}

// Remark boxes just below each 備考 label: for example, the infection box starts at y 202 under the
// label at y 201.
QVector<FrameRect> SummaryPage1::innerBoxes() const
{
    return {
        {19, 202, 106, 221, 22, 29},    // 感染症 備考
        {114, 202, 201, 221, 117, 124}, // アレルギー 備考
        {19, 243, 202, 262, 22, 28},    // 障害 備考
    };
}

} // namespace velto::print
