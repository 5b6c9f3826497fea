/*
 * Turns the command line into the published metric's parameters and the list of logs. The
 * constructor registers the options, and parse() checks what was given and fills values through
 * the read helpers. These share one pattern: an option that was not given leaves its default alone
 * and counts as success, while a bad value writes its reason to problem and returns false. error()
 * then hands that reason to the caller.
 */
#include "interestoptions.h"

#include <cmath>

namespace {

// Puts the default in brackets after the text: "Exponent of the challenge T" with 0.5 becomes
// "Exponent of the challenge T (default 0.5)."
QString describeDefault(const char *what, double value)
{
    return QStringLiteral("%1 (default %2).").arg(QLatin1String(what)).arg(value);
}

} // namespace

// The last two initialisers call into parser, which works because parser is declared ahead of
// every option in the class and members are built in that order. Moving it down there would use it
// before it exists.
InterestOptions::InterestOptions()
    : p1Option(QStringLiteral("p1"), describeDefault("Exponent of the challenge T", 0.5), QStringLiteral("X"))
    , p2Option(QStringLiteral("p2"), describeDefault("Exponent of the behavioural diversity S", 1.0), QStringLiteral("X"))
    , p3Option(QStringLiteral("p3"), describeDefault("Exponent of each game's spatial diversity H_k", 4.0),
               QStringLiteral("X"))
    , weightsOption(QStringLiteral("weights"),
                    QStringLiteral("Weights of T, S and H in the interest I (default 1,2,1)."),
                    QStringLiteral("G,D,E"))
    , tMaxOption(QStringLiteral("tmax"),
                 QStringLiteral("The run's step limit: t_max, and the t_k of every game not caught "
                                "(default: the longest game read, reported as observed)."),
                 QStringLiteral("T"))
    , tMinOption(QStringLiteral("tmin"),
                 QStringLiteral("t_min (default: the guard's shortest way through the maze to the "
                                "player's start cell)."),
                 QStringLiteral("T"))
    , deviationOption(QStringLiteral("sd"),
                      QStringLiteral("Standard deviation of the kill times: sample (divided by N - 1, "
                                     "the default) or population (divided by N)."),
                      QStringLiteral("sample|population"))
    , helpOption(parser.addHelpOption())
    , versionOption(parser.addVersionOption())
{
    parser.setApplicationDescription(QStringLiteral(
        "Scores the guard's hunts recorded in chase's game logs (log.txt) for interest, both as\n"
        "the game computes it (\"seed\") and in the published form (\"published\"), and prints\n"
        "one JSON object. Every row of a log is one capture; header lines are skipped.\n"
        "Given run directories of chase's batch runs instead, it scores their games\n"
        "(results.csv, visits.csv, the step limit of summary.json) as summary.json does."));
    // The help and version options are already in the parser through the initialisers above, so
    // they are not listed again.
    parser.addOptions({p1Option, p2Option, p3Option, weightsOption, tMaxOption, tMinOption, deviationOption});
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("Game logs to read, in order, or run directories."),
                                 QStringLiteral("LOG..."));
}

InterestOptions::Outcome InterestOptions::parse(const QStringList &arguments)
{
    // QCommandLineParser::parse() only reports failure, where process() would print a message and
    // end the program.
    if (!parser.parse(arguments)) {
        problem = parser.errorText();
        return Invalid;
    }
    // Help and version come before any value is checked, so they still work next to a bad value
    // such as --p1 0. addHelpOption() registers --help-all as an option apart from the one it
    // returns, hence the test by name.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all")))
        return ShowHelp;
    if (parser.isSet(versionOption))
        return ShowVersion;

    // Starts again from the defaults, so that a second call keeps no value from the first.
    values = PublishedInterest::Parameters();
    // The chain stops at the first helper that fails, so problem names the first bad option in
    // this order, not in the order typed.
    const bool read = readExponent(p1Option, &values.p1) && readExponent(p2Option, &values.p2)
        && readExponent(p3Option, &values.p3) && readWeights() && readSteps(tMaxOption, &values.stepLimit)
        && readSteps(tMinOption, &values.shortestSteps) && readDeviation();
    if (!read)
        return Invalid;
    // The helpers look at one option at a time; this asks the parameters for an objection to the
    // set they form.
    if (const QString why = values.problem(); !why.isEmpty()) {
        problem = why;
        return Invalid;
    }
    if (parser.positionalArguments().isEmpty()) {
        problem = QStringLiteral("no log given");
        return Invalid;
    }
    return Run;
}

QString InterestOptions::error() const
{
    return problem;
}

QString InterestOptions::helpText() const
{
    return parser.helpText()
        + QStringLiteral(
              "\nExample:\n"
              "  chase-interest --tmax 1000 runs/a/log.txt runs/b/log.txt\n"
              "      scores the captures of both runs together, t_max 1000 steps\n"
              "\nExit codes:\n"
              "  0  every row was read\n"
              "  1  some rows were bad (each is named on stderr as FILE:LINE: reason; the\n"
              "     others were scored)\n"
              "  2  bad options, or a log that cannot be read or is not a game log (nothing on\n"
              "     stdout)\n");
}

PublishedInterest::Parameters InterestOptions::parameters() const
{
    return values;
}

QStringList InterestOptions::logs() const
{
    return parser.positionalArguments();
}

// Leaves *exponent untouched unless the text is a finite number above 0.
bool InterestOptions::readExponent(const QCommandLineOption &option, double *exponent)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value > 0.0) || !std::isfinite(value)) {
        problem = QStringLiteral("--%1 takes a positive number, not \"%2\"").arg(option.names().first(), text);
        return false;
    }
    *exponent = value;
    return true;
}

// An unset optional means the option was not given, which is different from a given 0, a valid
// number of steps. toInt() refuses fractions such as 1.5 and numbers too large for an int.
bool InterestOptions::readSteps(const QCommandLineOption &option, std::optional<int> *steps)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) {
        problem = QStringLiteral("--%1 takes a whole number of steps, 0 or more, not \"%2\"")
                      .arg(option.names().first(), text);
        return false;
    }
    *steps = value;
    return true;
}

// Takes the three weights together or not at all: they go to local variables first, and values
// changes only once all of them have passed.
bool InterestOptions::readWeights()
{
    if (!parser.isSet(weightsOption))
        return true;
    const QString text = parser.value(weightsOption);
    const QStringList parts = text.split(QLatin1Char(','));
    double weights[3] = {};
    bool ok = parts.size() == 3;
    // ok is also the loop condition. "1,2" has two parts, so the loop never starts and at(2) is
    // never reached; in "1,x,1" it ends after the second part.
    for (int i = 0; ok && i < 3; ++i) {
        weights[i] = parts.at(i).toDouble(&ok);
        ok = ok && std::isfinite(weights[i]) && weights[i] >= 0.0;
    }
    // Single weights may be 0, which drops that term, but 0,0,0 is refused because nothing would
    // be left to weigh.
    if (!ok || !(weights[0] + weights[1] + weights[2] > 0.0)) {
        problem = QStringLiteral("--weights takes three numbers G,D,E, none negative and not all 0, not \"%1\"")
                      .arg(text);
        return false;
    }
    values.gamma = weights[0];
    values.delta = weights[1];
    values.epsilon = weights[2];
    return true;
}

// The two words are compared exactly, so "Sample" with a capital is refused.
bool InterestOptions::readDeviation()
{
    if (!parser.isSet(deviationOption))
        return true;
    const QString text = parser.value(deviationOption);
    if (text == QLatin1String("sample")) {
        values.deviation = PublishedInterest::Deviation::Sample;
    } else if (text == QLatin1String("population")) {
        values.deviation = PublishedInterest::Deviation::Population;
    } else {
        problem = QStringLiteral("--sd takes sample or population, not \"%1\"").arg(text);
        return false;
    }
    return true;
}
