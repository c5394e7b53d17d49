/*
 * Finds files in DB and DB/Out whose raw name bytes Qt cannot read as a name, decodes them with
 * textfile::decode, and renames each to the name's local encoding without replacing anything. Each
 * outcome lands in one of three lists of CodePageRenames, and codePageRenameMessage turns those
 * lists into one message.
 */
#include "codepagenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/appcontext.h"
#include "core/textfile.h"
#include "store/folder/rawfiles.h"

namespace velto {

namespace {

// If the folder cannot be listed, it is skipped without any report.
void renameIn(AppContext &ctx, const QString &folder, CodePageRenames *r)
{
    const QString dir = ctx.path(folder);
    QList<QByteArray> names;
    if (!rawfiles::listFiles(dir, &names, nullptr))
        return;
    for (const QByteArray &raw : names) {
        // Names Qt can already represent are left alone, which keeps any later run of this rename
        // from touching files that are already fixed.
        if (rawfiles::qtCanName(raw))
            continue;
        QString name;
        // Names starting with a dot and names containing a slash are left alone, along with empty
        // or undecodable ones.
        if (!textfile::decode(raw, &name, nullptr) || name.isEmpty() || name.contains(QLatin1Char('/'))
            || name.startsWith(QLatin1Char('.')))
            continue; // not a record name we could give back
        const QByteArray utf8 = QFile::encodeName(name);
        const QString shown = folder + QLatin1Char('/') + name;
        QString error;
        // When the decoded name already exists, neither file is renamed and both are listed. If
        // the rename fails and the twin exists afterwards, it appeared meanwhile, and the result
        // is a clash rather than a failure.
        if (QFileInfo::exists(QDir(dir).filePath(name))) {
            r->clashes << shown << shown + codepagetext::byteNameMark;
        } else if (rawfiles::renameNoReplace(dir, raw, utf8, &error)) {
            r->renamed << shown;
        } else if (QFileInfo::exists(QDir(dir).filePath(name))) {
            r->clashes << shown << shown + codepagetext::byteNameMark;
        } else {
            r->failed << shown + QStringLiteral(": ") + error;
        }
    }
}

// An empty list adds no section; otherwise the head and each name sit on their own \r-separated
// lines.
void addSection(QStringList *parts, const QString &head, const QStringList &lines)
{
    if (!lines.isEmpty())
        *parts << head + QLatin1Char('\r') + lines.join(QLatin1Char('\r'));
}

} // namespace

CodePageRenames renameCodePageNames(AppContext &ctx)
{
    CodePageRenames r;
    for (const QString &folder : {QStringLiteral("DB"), QStringLiteral("DB/Out")})
        renameIn(ctx, folder, &r);
    return r;
}

QString codePageRenameMessage(const CodePageRenames &r)
{
    QStringList parts;
    addSection(&parts, codepagetext::renamedHead, r.renamed);
    addSection(&parts, codepagetext::clashHead, r.clashes);
    addSection(&parts, codepagetext::failedHead, r.failed);
    // Sections are separated by a blank line. When nothing happened the message is empty.
    return parts.join(QStringLiteral("\r\r"));
}

void repairDataFolders(AppContext &ctx)
{
    const CodePageRenames r = renameCodePageNames(ctx);
    if (r.any())
        ctx.prompter->infoMsg(codePageRenameMessage(r));
}

} // namespace velto
