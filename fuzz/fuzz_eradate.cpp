// Era birth dates, the age they give and the compact-date conversion.
#include <cstddef>
#include <cstdint>

#include "core/eradate.h"
#include "fuzz_common.h"
#include "record/recordsave.h"

using namespace velto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One context serves the whole process; resetRun clears the account, option values and login
    // attempts so one input cannot change the outcome of the next.
    fuzz::FuzzContext &fc = fuzz::context();
    fc.resetRun();
    AppContext &ctx = fc.ctx;
    // Invalid UTF-8 decodes to replacement characters, so every byte string becomes some text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    QDate d;
    const bool parsed = parseEraBirthDate(text, &d);
    if (parsed) {
        FUZZ_CHECK(d.isValid());
        FUZZ_CHECK(d.year() >= 1868);
        // The canonical text of the date names the same date.
        QDate again;
        FUZZ_CHECK(parseEraBirthDate(eraDateOf(d), &again));
        FUZZ_CHECK(again == d);
    }

    const QString age = ageForBirthDate(ctx, text);
    if (!age.isEmpty()) {
        FUZZ_CHECK(parsed);
        FUZZ_CHECK(age.endsWith(QStringLiteral("歳")));
        bool ok = false;
        // Dropping the final 歳 must leave a whole number of years: born 2000-12-11 with today
        // 2026-12-10 gives 25, since adding 25 years lands on or before today and adding 26 lands
        // after it.
        const int years = age.chopped(1).toInt(&ok);
        FUZZ_CHECK(ok && years >= 0);
        const QDate today = fc.clock.now().date();
        FUZZ_CHECK(d.addYears(years) <= today && d.addYears(years + 1) > today);
    } else {
        // An empty age is allowed only for text that does not parse or for a birth date after
        // today.
        FUZZ_CHECK(!parsed || d > fc.clock.now().date());
    }

    const QString wa = eraDateFromCompact(text);
    // Only eight-character text is converted; any such text, even one that is no date, must give a
    // non-empty result. A valid date after 2117 need not parse back.
    if (text.size() != 8) {
        FUZZ_CHECK(wa.isEmpty());
    } else {
        const QDate c = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (c.isValid() && c.year() >= 1868) {
            QDate back;
            FUZZ_CHECK(parseEraBirthDate(wa, &back) || c.year() > 2117);
        }
        FUZZ_CHECK(!wa.isEmpty());
    }
    return 0;
}
