/*
 * Swaps the toolkit's message handler for one that suits the run's options and puts the old one
 * back at the end. install() picks the destination and keeps the handler it replaced, to which the
 * file handler still passes critical and fatal messages. Lines may come from several threads, so
 * the open file is shared under a mutex.
 */
#include "debugoutput.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace DebugOutput {

namespace {

QMutex fileMutex;
// Guarded by fileMutex.
FILE *file = nullptr;
QtMessageHandler previous = nullptr;
bool installed = false;

QByteArray lineOf(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    return (qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit();
}

void toFile(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        if (previous)
            previous(type, context, message);
        return;
    }
    const QByteArray line = lineOf(type, context, message);
    QMutexLocker locker(&fileMutex);
    if (file)
        std::fwrite(line.constData(), 1, size_t(line.size()), file);
}

// One write a line, so that a line of another thread (or the progress
// line) never lands inside it.
void toTerminal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = lineOf(type, context, message);
    qsizetype written = 0;
    while (written < line.size()) {
        // write() may take only part of the line, and the loop goes on from there: 80 bytes with
        // 50 written leave 30 for the next call. A result of 0 or less drops the rest.
        const ssize_t result = ::write(2, line.constData() + written, size_t(line.size() - written));
        if (result <= 0)
            break;
        written += result;
    }
}

} // namespace

Destination destinationFor(const RunOptions &options)
{
    if (!options.anyOption)
        return Destination::Toolkit;
    // quiet is tested first, so it wins when verbose is set too.
    if (options.quiet)
        return Destination::Nowhere;
    return options.verbose ? Destination::Terminal : Destination::File;
}

QString fileName()
{
    return QStringLiteral("debug.log");
}

bool install(const RunOptions &options, QString *error)
{
    if (installed)
        return true;
    switch (destinationFor(options)) {
    case Destination::Toolkit:
    case Destination::Nowhere:
        // --quiet has switched the lines off already (CommandLine).
        return true;
    case Destination::Terminal:
        installed = true;
        previous = qInstallMessageHandler(toTerminal);
        return true;
    case Destination::File:
        break;
    }
    const QString path = options.outputPath(fileName());
    FILE *opened = std::fopen(QFile::encodeName(path).constData(), "w");
    // The handler goes in even when the file did not open: file stays null, toFile() drops the
    // lines, and finish() still puts the earlier handler back.
    installed = true;
    previous = qInstallMessageHandler(toFile);
    if (!opened) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    QMutexLocker locker(&fileMutex);
    file = opened;
    return true;
}

void finish()
{
    if (!installed)
        return;
    // The handler goes before the file: a call still inside toFile() either finishes its write
    // under the lock or finds file null.
    qInstallMessageHandler(previous);
    installed = false;
    QMutexLocker locker(&fileMutex);
    if (file)
        std::fclose(file);
    file = nullptr;
}

} // namespace DebugOutput
