/*
 * Shares start-up and exit output between console tools: setUp() stores the name and version in
 * the application, and printVersion() and usageError() read them back, so setUp() has to run
 * first.
 */
#include "commandtool.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace CommandTool {

void setUp(const QString &name)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(CHASE_VERSION));
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false"));
}

void print(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
    std::fflush(stream);
}

int printVersion()
{
    print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
    return 0;
}

int usageError(const QString &error)
{
    const QString name = QCoreApplication::applicationName();
    // Both values go in with one call, so a "%1" inside error is printed as it stands.
    print(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(name, error));
    return 2;
}

} // namespace CommandTool
