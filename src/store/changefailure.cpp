#include "core/appcontext.h"
#include "core/errorlog.h"
#include "wardstore.h"

namespace velto {

void tellChangeFailure(AppContext &ctx, ChangeResult result, const QString &procedure)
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
        writeErrorLog(ctx, procedure);
        return;
    }
}

} // namespace velto
