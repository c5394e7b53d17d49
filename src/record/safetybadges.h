#pragma once
// The safety badges a bed shows, worked out from its patient's record by
// one table of rules: which field, which values, which badge.
#include <QList>
#include <QString>
#include <QStringList>

#include "patientrecord.h"
#include "store/bedfacts.h"

namespace velto {

struct BadgeRule {
    unsigned badge;
    QString key;
    // Shown when the trimmed value is one of values, or, with
    // anyValueBut, when it is none of them.
    QStringList values;
    bool anyValueBut = false;
};

// Every rule, in the order the badges are shown.
const QList<BadgeRule> &badgeRules();

// The badges of a record as it stands; a record read in part gives the
// badges of the lines that were read.
SafetyBadges badgesOf(const PatientRecord &record);

// The badge's name as the legend and a tooltip show it ("感染").
QString badgeName(unsigned badge);

} // namespace velto
