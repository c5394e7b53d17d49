#pragma once
// Running an outside tool from a test (pdftotext, lpstat, ...).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velto::test {

// The tool's standard output; empty when it did not end well within a minute.
inline QString toolOutput(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velto::test
