/*
 * Lays out and fills page 2, the nursing assessment, from the kSections table. resetItems makes
 * the head group followed by one group per table row, in table order, so row i lives at m_groups[1
 * + i]. Each group holds the heading, the state item, the 留意点 label and the care-note lines from
 * item 3 on. The mobility and respiration groups then get extra items appended after their notes,
 * and fillItems finds those items by counting past the note lines.
 */
#include "record/recordfields.h"
#include "summarypages.h"
#include "summarytexts.h"

namespace velto::print {

namespace {
// One assessment section: heading, state line, care-note heading and lines.
struct Section {
    const char *heading;
    // Heading label position, then state item position.
    double hx, hy;
    double sx, sy;
    // Record keys of the level list and the state list; stateLineText joins their values into item
    // 1.
    const char *levelKey;
    const char *stateKey;
    // noteY places the 留意点 label. The care lines take noteLines keys counted up from firstNoteKey,
    // drawn from firstNoteY down.
    double noteY;
    int firstNoteKey;
    int noteLines;
    double firstNoteY;
};

// Rows must stay in this order: Mobility, kKokyu and fillItems' kSections[3] and kSections[6]
// count on the fourth row being mobility and the seventh respiration. 移動・移乗 puts its notes at y
// 134 to leave room for the two extra items at 126 and 130.
const Section kSections[] = {
    {"食事の状態", 12, 19, 16, 23, "174", "175", 28, 176, 4, 32},
    {"排泄の状態", 12, 52, 16, 57, "180", "181", 62, 182, 4, 66},
    {"清潔の状態", 12, 85, 16, 89, "186", "187", 94, 188, 4, 98},
    {"移動・移乗", 12, 117, 16, 121, "192", "193", 134, 196, 4, 138},
    {"ｺﾐｭﾆｹｰｼｮﾝ問題", 12, 157, 16, 161, "200", "201", 166, 202, 4, 170},
    {"皮膚もしくは創部管理の必要性", 11, 190, 15, 194, "206", "207", 199, 208, 4, 203},
    {"呼吸管理の必要性", 12, 223, 16, 227, "212", "213", 253, 219, 5, 257},
};
constexpr int kSectionCount = int(sizeof kSections / sizeof kSections[0]);
constexpr int kHead = 0;
// Group index of the fourth row; the 1 + skips the head group at 0.
constexpr int Mobility = 1 + 3;
constexpr int kKokyu = 1 + 6;
constexpr int kFirstNote = 3; // item index of the first care-note line
} // namespace

void SummaryPage2::resetItems()
{
    // Only the head group at first; each row's group is appended behind it in the loop below.
    m_groups = {headGroup(178, 187, 2)};
    for (const Section &s : kSections) {
        ItemGroup g {labelAt(s.hx, s.hy, QString::fromUtf8(s.heading)), itemAt(s.sx, s.sy),
                     labelAt(16, s.noteY, QStringLiteral("留意点"))};
        g += linesAt(s.noteLines, 19, s.firstNoteY, 4);
        m_groups << g;
    }
    // Appended after the four note lines (items 3 to 6), so these become items 7 and 8:
    // rehabilitation and exercise limit.
    m_groups[Mobility] << itemAt(16, 126) << itemAt(16, 130);
    // Respiration has five note lines (items 3 to 7), so this label is item 8 and the four oxygen
    // lines become items 9 to 12.
    m_groups[kKokyu] << labelAt(16, 231, QStringLiteral("㍑/分・サイズ、最終交換日等"));
    m_groups[kKokyu] += linesAt(4, 16, 235, 4);
}

void SummaryPage2::fillItems(const SummaryInput &input)
{
    // Head plus one group per row, 8 in all; any other size means the layout has to be rebuilt.
    if (m_groups.size() != 1 + kSectionCount)
        resetItems();
    const PatientRecord &r = input.record;
    setText(m_groups[kHead], 1, input.printDate);
    for (int i = 0; i < kSectionCount; ++i) {
        const Section &s = kSections[i];
        ItemGroup &g = m_groups[1 + i];
        setText(g, 1, stateLineText(r.value(QLatin1String(s.levelKey)), r.value(QLatin1String(s.stateKey))));
        fillLines(g, kFirstNote, r, lineKeys(s.firstNoteKey, s.noteLines));
    }
    // 3 + 4 = 7, the first item after the mobility notes.
    const int idouExtra = kFirstNote + kSections[3].noteLines;
    setText(m_groups[Mobility], idouExtra,
            QStringLiteral("リハビリ利用(") + r.value(recordkey::Rehabilitation) + QStringLiteral(")"));
    setText(m_groups[Mobility], idouExtra + 1,
            QStringLiteral("運動制限(") + r.value(recordkey::ExerciseLimit) + QStringLiteral(")"));
    const int kokyuExtra = kFirstNote + kSections[6].noteLines;
    // 3 + 5 = 8 is the oxygen label, so the lines start at item 9. Keys 214 to 217 are the
    // txtKanKokyu lines in the field table.
    fillLines(m_groups[kKokyu], kokyuExtra + 1, r, lineKeys(214, 4));
}

QVector<FrameRect> SummaryPage2::sectionFrames() const
{
    return {
        {10, 20, 204, 49, 12, 29},   // 食事の状態
        {10, 54, 204, 83, 12, 29},   // 排泄の状態
        {10, 86, 204, 115, 12, 29},  // 清潔の状態
        {10, 118, 204, 155, 12, 29}, // 移動・移乗
        {10, 158, 204, 187, 12, 35}, // ｺﾐｭﾆｹｰｼｮﾝ問題
        {10, 191, 204, 220, 12, 56}, // 皮膚もしくは創部管理の必要性
        {10, 224, 204, 281, 12, 38}, // 呼吸管理の必要性
    };
}

// Respiration has two boxes, one around the oxygen lines from y 232 and one around its care notes
// from y 254.
QVector<FrameRect> SummaryPage2::innerBoxes() const
{
    return {
        {14, 29, 203, 48, 16, 26},   // 食事 留意点
        {14, 63, 203, 82, 16, 26},   // 排泄 留意点
        {14, 95, 203, 114, 16, 26},  // 清潔 留意点
        {14, 135, 203, 154, 16, 26}, // 移動 留意点
        {14, 167, 203, 186, 16, 26}, // ｺﾐｭﾆｹｰｼｮﾝ 留意点
        {14, 200, 203, 219, 16, 26}, // 皮膚 留意点
        {14, 232, 202, 251, 16, 60}, // 呼吸 oxygen
        {14, 254, 202, 278, 16, 26}, // 呼吸 留意点
    };
}

} // namespace velto::print
