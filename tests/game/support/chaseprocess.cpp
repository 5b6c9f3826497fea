/*
 * Drives one child process through QProcess and gathers what it writes. start() launches it, the
 * wait methods poll it in slices of at most 100 ms, and collect() moves what has arrived on its
 * two channels into m_error and m_output, which only grow. Text queries search those buffers, so
 * the same output can be asked for again. Environment and launcher are read at launch and must be
 * set before start().
 */
#include "chaseprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>

ChaseProcess::ChaseProcess(const QByteArray &document)
{
    // A null document leaves the file out; an empty but non-null one creates an empty file.
    if (!document.isNull()) {
        QFile file(filePath(QStringLiteral("test.osbt.xml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(document);
    }
    m_process.setWorkingDirectory(m_dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString());
    m_process.setProcessEnvironment(environment);
}

ChaseProcess::~ChaseProcess()
{
    // Runs before the members go, so the child's working directory is not removed under it unless
    // it outlasts the 10 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString ChaseProcess::program()
{
    return qEnvironmentVariable("CHASE_BIN");
}

void ChaseProcess::setEnvironment(const QString &name, const QString &value)
{
    // processEnvironment() returns a copy, so the changed copy has to be set again.
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

void ChaseProcess::setLauncher(const QStringList &launcher)
{
    m_launcher = launcher;
}

bool ChaseProcess::start(const QStringList &arguments)
{
    // Launcher {"taskset", "-c", "0"} and argument "x" give: taskset -c 0 <program> x. The process
    // id is then the launcher's.
    if (m_launcher.isEmpty())
        m_process.start(program(), arguments);
    else
        m_process.start(m_launcher.constFirst(), m_launcher.mid(1) + QStringList{program()} + arguments);
    return m_process.waitForStarted(30000);
}

bool ChaseProcess::run(const QStringList &arguments, int timeoutMs)
{
    return start(arguments) && waitForFinished(timeoutMs);
}

void ChaseProcess::collect()
{
    m_error += m_process.readAllStandardError();
    m_output += m_process.readAllStandardOutput();
}

bool ChaseProcess::waitForError(const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray wanted = text.toUtf8();
    for (;;) {
        // Collecting before the state check finds text written just before the program ended.
        collect();
        if (m_error.contains(wanted))
            return true;
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // This wakes for the current read channel, standard output by default; the 100 ms slice
        // bounds how late standard error is noticed.
        m_process.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
}

bool ChaseProcess::waitForErrorLines(const QString &text, int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Counts from the start of the run, so lines seen before this call count too.
        if (errorLinesWith(text) >= count)
            return true;
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
}

bool ChaseProcess::signal(int number)
{
    const qint64 pid = m_process.processId();
    // The id is 0 when nothing runs, and kill() with 0 would signal the test's own process group.
    return pid > 0 && ::kill(pid_t(pid), number) == 0;
}

bool ChaseProcess::waitForFinished(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForFinished(int(qMin<qint64>(100, deadline.remainingTime())));
        collect();
    }
    collect();
    return m_process.state() == QProcess::NotRunning;
}

int ChaseProcess::exitCode() const
{
    return m_process.exitCode();
}

qint64 ChaseProcess::processId() const
{
    return m_process.processId();
}

QProcess::ExitStatus ChaseProcess::exitStatus() const
{
    return m_process.exitStatus();
}

QString ChaseProcess::standardError()
{
    collect();
    return QString::fromUtf8(m_error);
}

QByteArray ChaseProcess::standardOutput()
{
    collect();
    return m_output;
}

QByteArray ChaseProcess::errorTail(int lines)
{
    const QStringList all = standardError().split(QLatin1Char('\n'));
    // A final newline counts as an empty last line: "a\nb\n" with lines = 2 gives "b\n".
    return all.mid(qMax(0, int(all.size()) - lines)).join(QLatin1Char('\n')).toUtf8();
}

int ChaseProcess::errorLinesWith(const QString &text)
{
    int lines = 0;
    for (const QString &line : standardError().split(QLatin1Char('\n')))
        lines += line.contains(text) ? 1 : 0;
    return lines;
}

QString ChaseProcess::directory() const
{
    return m_dir.path();
}

QString ChaseProcess::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

QByteArray ChaseProcess::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray shippedDocument()
{
    QFile file(QStringLiteral(CHASE_SOURCE_DIR "/test.osbt.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
