// The command line of chase-interest: the published metric's parameters
// and the game logs to read. parse() neither prints nor exits, so that the
// program alone decides what goes to stdout and stderr and with which exit
// code.
#ifndef INTERESTOPTIONS_H
#define INTERESTOPTIONS_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "publishedinterest.h"

class InterestOptions
{
public:
    enum Outcome { Run, ShowHelp, ShowVersion, Invalid };

    InterestOptions();

    Outcome parse(const QStringList &arguments);
    // Why the arguments were Invalid.
    QString error() const;
    QString helpText() const;

    // Valid once parse() returned Run.
    PublishedInterest::Parameters parameters() const;
    QStringList logs() const;

private:
    bool readExponent(const QCommandLineOption &option, double *exponent);
    bool readSteps(const QCommandLineOption &option, std::optional<int> *steps);
    bool readWeights();
    bool readDeviation();

    QCommandLineParser parser;
    QCommandLineOption p1Option;
    QCommandLineOption p2Option;
    QCommandLineOption p3Option;
    QCommandLineOption weightsOption;
    QCommandLineOption tMaxOption;
    QCommandLineOption tMinOption;
    QCommandLineOption deviationOption;
    QCommandLineOption helpOption;
    QCommandLineOption versionOption;

    PublishedInterest::Parameters values;
    QString problem;
};

#endif
