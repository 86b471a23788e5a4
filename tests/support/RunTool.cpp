/*
 * Runs a program through QProcess and gathers its output and exit code; the time limit applies to
 * the start and to the finish separately.
 */
#include "support/RunTool.h"

#include <QProcess>
#include <QStringList>

namespace testsupport {

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    QProcess p;
    p.start(QString::fromStdString(program), list);
    ToolResult r;
    if (!p.waitForStarted(timeoutMs)) return r;
    // Ends standard input, so a program that reads it does not wait for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

}  // namespace testsupport
