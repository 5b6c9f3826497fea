// Runs the built chase program as a user would, in a temporary working
// directory of its own: the document, the command line and the environment
// are the test's, every wait is bounded, and a program still running when
// the test ends is killed.
#ifndef CHASEPROCESS_H
#define CHASEPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ChaseProcess
{
public:
    // document, when not null, is written as "test.osbt.xml".
    explicit ChaseProcess(const QByteArray &document = QByteArray());
    ~ChaseProcess();
    ChaseProcess(const ChaseProcess &) = delete;
    ChaseProcess &operator=(const ChaseProcess &) = delete;

    // The program's path (CHASE_BIN); empty when it is not built.
    static QString program();

    void setEnvironment(const QString &name, const QString &value);
    // Starts the program through launcher, its arguments first (as
    // "taskset -c 0" runs a program on one core).
    void setLauncher(const QStringList &launcher);
    bool start(const QStringList &arguments = {});
    // Runs to its end; false when it did not end within timeoutMs.
    bool run(const QStringList &arguments, int timeoutMs);

    // Waits until a line of standard error contains text; false at the
    // bound or when the program ended first.
    bool waitForError(const QString &text, int timeoutMs);
    // Waits until count lines of standard error contain text; false at the
    // bound or when the program ended first.
    bool waitForErrorLines(const QString &text, int count, int timeoutMs);
    bool signal(int number);
    bool waitForFinished(int timeoutMs);

    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    qint64 processId() const;
    // Everything written so far.
    QString standardError();
    QByteArray standardOutput();
    // The last lines of standard error, for a failure message.
    QByteArray errorTail(int lines = 20);
    // How many lines of standard error contain text.
    int errorLinesWith(const QString &text);

    QString directory() const;
    QString filePath(const QString &name) const;
    QByteArray read(const QString &name) const;

private:
    void collect();

    QTemporaryDir m_dir;
    QStringList m_launcher;
    QProcess m_process;
    QByteArray m_error;
    QByteArray m_output;
};

// The repository's test.osbt.xml; empty when it cannot be read.
QByteArray shippedDocument();

#endif
