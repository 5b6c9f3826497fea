#include "outputfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <memory>

namespace OutputFolder {

namespace {

// Held from claim() to the end of the process; its destructor removes the
// lock file.
std::unique_ptr<QLockFile> heldLock;

QString errorLine(const RunOptions &options, const QString &reason)
{
    return QStringLiteral("chase: --out \"%1\": %2").arg(options.outputDirectory, reason);
}

// The lock names its holder by process id and program name; a lock whose
// process is gone, or is another program now, is stale. Before the
// application object exists the program's name is not known yet: it is
// the executable's, as the application object would make it.
void nameTheHolder()
{
    if (!QCoreApplication::applicationName().isEmpty())
        return;
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QCoreApplication::setApplicationName(QFileInfo(executable).fileName());
}

QString lockProblem(const RunOptions &options, QLockFile &lock)
{
    if (lock.error() != QLockFile::LockFailedError)
        return errorLine(options, QStringLiteral("cannot make the lock file %1").arg(lockFileName()));
    qint64 pid = 0;
    QString host, program;
    lock.getLockInfo(&pid, &host, &program);
    return errorLine(options, QStringLiteral("in use by another run (process %1 on %2; lock file %3)")
                                  .arg(pid)
                                  .arg(host, lockFileName()));
}

QString listed(const QStringList &names)
{
    constexpr int shown = 6;
    QString text = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return text;
}

QString replaceEarlierRun(const RunOptions &options, const QDir &folder)
{
    const QStringList earlier = runFiles(folder.path());
    if (earlier.isEmpty())
        return {};
    if (!options.force)
        return errorLine(options, QStringLiteral("holds an earlier run's files (%1); give --force to replace them")
                                      .arg(listed(earlier)));
    for (const QString &name : earlier) {
        QFile file(folder.filePath(name));
        if (!file.remove())
            return errorLine(options, QStringLiteral("--force: cannot remove %1: %2").arg(name, file.errorString()));
    }
    return {};
}

} // namespace

QString lockFileName()
{
    return QStringLiteral(".chase.lock");
}

bool isRunFile(const QString &name)
{
    static const QStringList fixed{QStringLiteral("log.txt"),      QStringLiteral("results.csv"),
                                   QStringLiteral("summary.json"), QStringLiteral("interest.png"),
                                   QStringLiteral("visits.png"),   QStringLiteral("debug.log"),
                                   QStringLiteral("visits.csv")};
    static const QRegularExpression screenshot(QStringLiteral("^game[0-9]+\\.png$"));
    return fixed.contains(name) || screenshot.match(name).hasMatch();
}

QStringList runFiles(const QString &directory)
{
    QStringList names;
    const QStringList files = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : files) {
        if (isRunFile(name))
            names << name;
    }
    return names;
}

QString claim(const RunOptions &options)
{
    const QDir folder(options.outputDirectory);
    nameTheHolder();
    auto lock = std::make_unique<QLockFile>(folder.filePath(lockFileName()));
    // A run holds its folder for as long as it plays, which may be days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lockProblem(options, *lock);
    const QString problem = replaceEarlierRun(options, folder);
    if (!problem.isEmpty())
        return problem;
    heldLock = std::move(lock);
    return {};
}

} // namespace OutputFolder
