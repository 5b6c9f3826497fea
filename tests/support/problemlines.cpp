/*
 * Checks reading problems against debug lines pair by pair, taking the expected line number and
 * message from each line's text.
 */
#include "problemlines.h"

#include <QRegularExpression>
#include <QtTest>

#include "btbrain.h"

void compareProblems(btBrain *brain, const QStringList &lines, btReadingProblem::Severity severity)
{
    const QList<btReadingProblem> problems = brain->readingProblems();
    // A failed QCOMPARE returns from here, so the loop never indexes past the shorter list.
    QCOMPARE(problems.size(), lines.size());
    static const QRegularExpression at(QStringLiteral(" at line (\\d+)"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch named = at.match(lines.at(i));
        QVERIFY2(named.hasMatch(), qPrintable(lines.at(i)));
        QCOMPARE(problems.at(i).severity, severity);
        QCOMPARE(problems.at(i).line, named.captured(1).toInt());
        QCOMPARE(problems.at(i).message, QString(lines.at(i)).remove(named.capturedStart(), named.capturedLength()));
    }
}
