/*
 * Works out which safety badges a bed shows by checking a patient record against one static rule
 * table, and gives each badge's display name. Each rule that fires ORs its badge bit into a
 * SafetyBadges value. For the infection and moving-aid badges, badgesOf also copies the trimmed
 * field text.
 */
#include "safetybadges.h"

#include "recordfields.h"

namespace velto {

namespace {
const QString MovingAidKey = QStringLiteral("193");
} // namespace

const QList<BadgeRule> &badgeRules()
{
    // The table is built once, on the first call, and returned by reference. Two rules share
    // badge::MovingAid, so either one alone sets that bit.
    static const QList<BadgeRule> rules {
        // What a ward writes for "none" is no infection; a past transfusion is history, not a risk to the next nurse.
        {badge::Infection,
         recordkey::Infection,
         {QString(), QStringLiteral("なし"), QStringLiteral("無し"), QStringLiteral("無"), QStringLiteral("陰性"),
          QStringLiteral("－"), QStringLiteral("-"), QStringLiteral("輸血歴")},
         true},
        {badge::Allergy, recordkey::Allergy, {QStringLiteral("あり")}},
        {badge::NilByMouth, QStringLiteral("175"), {QStringLiteral("禁食")}},
        {badge::MovingAid, QStringLiteral("192"), {QStringLiteral("部分介助"), QStringLiteral("全介助")}},
        {badge::MovingAid, recordkey::Paralysis, {QStringLiteral("あり")}},
        {badge::Breathing, QStringLiteral("212"), {QStringLiteral("あり")}},
    };
    return rules;
}

SafetyBadges badgesOf(const PatientRecord &record)
{
    SafetyBadges b;
    for (const BadgeRule &rule : badgeRules()) {
        // A plain rule fires when the trimmed value is listed, and an inverted rule fires when it
        // is not. So an Allergy field of " あり " sets its badge, while an Infection field of "なし"
        // is listed and, because that rule is inverted, sets nothing.
        const bool listed = rule.values.contains(record.value(rule.key).trimmed());
        if (listed != rule.anyValueBut)
            b.flags |= rule.badge;
    }
    // The text is copied only when the badge is set, so otherwise the strings stay empty. The
    // MovingAid bit may come from the paralysis rule alone, in which case MovingAidKey's field is
    // read all the same.
    if (b.has(badge::Infection))
        b.infection = record.value(recordkey::Infection).trimmed();
    if (b.has(badge::MovingAid))
        b.movingAid = record.value(MovingAidKey).trimmed();
    return b;
}

QString badgeName(unsigned b)
{
    switch (b) {
    case badge::Infection:
        return QStringLiteral("感染");
    case badge::Allergy:
        return QStringLiteral("アレルギー");
    case badge::NilByMouth:
        return QStringLiteral("禁食");
    case badge::MovingAid:
        return QStringLiteral("移動介助");
    case badge::Breathing:
        return QStringLiteral("呼吸管理");
    }
    // Reached for zero or for a combination of bits, since the switch matches only single badge
    // values.
    return QString();
}

} // namespace velto
