#include "core/appcontext.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "wardstore.h"

namespace velto {

void tellChangeFailure(AppContext &ctx, ChangeResult result, const QString &procedure, const QString &error)
{
    switch (result) {
    case ChangeResult::Done:
        return;
    case ChangeResult::Conflict:
        if (ctx.prompter)
            ctx.prompter->infoMsg(storetext::ChangedElsewhere);
        return;
    case ChangeResult::NotSaved:
        if (ctx.prompter)
            ctx.prompter->errorMsg(storetext::NotSaved);
        return;
    case ChangeResult::Unknown:
        if (ctx.prompter)
            ctx.prompter->errorMsg(storetext::OutcomeUnknown);
        return;
    case ChangeResult::Failed:
        // A file the change could not write is named: the user can have it
        // mended, and nothing of the change was made.
        if (error.startsWith(textfile::notWrittenText(QString()).section(QLatin1Char('\r'), 0, 0)) && ctx.prompter
            && (!ctx.store || ctx.store->unavailableText().isEmpty())) {
            ctx.prompter->errorMsg(storetext::FileNotWritten.arg(error));
            return;
        }
        writeErrorLog(ctx, procedure);
        return;
    }
}

} // namespace velto
