#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

// chase-summary run as the user runs it, over two hand-made run
// directories: weight-1, whose summary.json carries the published I, and
// weight-2, whose I must come from its results.csv and log.txt (a run with
// --max-steps 30: captures after 10 and 20 steps, then a game cut at 30;
// log.txt holds an earlier run too, which does not count).
class tst_ChaseSummary : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the private slots by name: this one before the tests, and each _data slot
    // before the test whose name it extends. A failure here keeps all the tests from running.
    void initTestCase();
    void markdownTable();
    void csvRows();
    void poolGroupsRunsThatDifferOnlyInTheirSeed();
    void publishedInterest_data();
    void publishedInterest();
    void unreadableRunsAreNamed_data();
    void unreadableRunsAreNamed();
    void lineBreaksInALabelKeepItsRowOneLine();
    void badOptions_data();
    void badOptions();
    void help();

private:
    // What one finished process left behind. A Result can be reused, since a successful run()
    // overwrites all three fields.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // False means the process did not finish in time or crashed. An exit code other than 0 still
    // returns true, so callers check exitCode themselves.
    bool run(const QStringList &arguments, Result *result);
    // A copy of a fixture run in the temporary directory.
    QString copyOfRun(const QString &name, const QString &as);

    // Shared by all tests of the class and deleted with it, so copies that must not mix need
    // different names.
    QTemporaryDir dir;
    QString runs;
};

namespace {

// T = (1 - 20/30)^0.5; S = 10 / (1/2 sqrt(3/2) (30 - 12)), 12 being the
// shortest way from the guard's start to the player's; H is the mean of
// 1 (ten cells entered once) and (ln 10 / ln 20)^4 (ten cells entered
// twice each); I = (T + 2S + H) / 4.
double handComputedI()
{
    // In numbers: t = 0.5774, s = 10 / 11.0227 = 0.9072, h = (1 + 0.3490) / 2 = 0.6745, so I =
    // (0.5774 + 1.8144 + 0.6745) / 4 = 0.7666.
    const double t = std::sqrt(1.0 - 20.0 / 30.0);
    const double s = 10.0 / (0.5 * std::sqrt(1.5) * (30 - 12));
    const double h = (1.0 + std::pow(std::log(10.0) / std::log(20.0), 4)) / 2;
    return (t + 2 * s + h) / 4;
}

} // namespace

void tst_ChaseSummary::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(CHASE_SUMMARY_BIN)).isExecutable());
    runs = QFINDTESTDATA("data/runs");
    QVERIFY(!runs.isEmpty());
    // Ties the formula to the literal that the data rows repeat. QCOMPARE on doubles allows a tiny
    // relative difference, so a last digit that differs does not matter.
    QCOMPARE(handComputedI(), 0.7665743239197527);
}

bool tst_ChaseSummary::run(const QStringList &arguments, Result *result)
{
    QProcess process;
    // Lets tests pass plain names such as weight-1, which then also appear unchanged in the
    // directory column.
    process.setWorkingDirectory(runs);
    process.start(QStringLiteral(CHASE_SUMMARY_BIN), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Gives the killed process a bounded time to go before the QProcess object is destroyed.
        process.waitForFinished(5000);
        qWarning("chase-summary did not end within 30 s");
        return false;
    }
    // Must come before exitCode() is read, which means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit) {
        qWarning("chase-summary crashed");
        return false;
    }
    result->exitCode = process.exitCode();
    result->out = QString::fromUtf8(process.readAllStandardOutput());
    result->err = QString::fromUtf8(process.readAllStandardError());
    return true;
}

QString tst_ChaseSummary::copyOfRun(const QString &name, const QString &as)
{
    const QString target = dir.filePath(as);
    QDir().mkpath(target);
    for (const QString &file : QDir(runs + "/" + name).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so an existing file has to go first. Only the files
        // directly in the run directory are copied.
        QFile::remove(target + "/" + file);
        QFile::copy(runs + "/" + name + "/" + file, target + "/" + file);
    }
    return target;
}

void tst_ChaseSummary::markdownTable()
{
    Result result;
    QVERIFY(run({"weight-1", "weight-2"}, &result));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    // The intervals match Student's t over the captured games alone: weight-1's 30, 40 and 50
    // steps have mean 40 and deviation 10, and 4.303 * 10 / sqrt(3) = 24.8 gives [15.2, 64.8]. The
    // last empty string stands for the text after the final line break.
    const QStringList expected{
        "| run | directory | games | caught % | guard steps to a capture, mean [95% interval] | interest | published I |",
        "|---|---|---:|---:|---|---:|---:|",
        "| chooser.weight=1 test.osbt.xml free speed max seed 1 | weight-1 | 4 | 75.0 | 40.0 [15.2, 64.8] | 0.410 | 0.523 |",
        "| chooser.weight=2 test.osbt.xml free speed 1 limit 30 seed 2 | weight-2 | 3 | 66.7 | 15.0 [-48.5, 78.5] | 0.300 | 0.767* |",
        "",
        "\\* computed from results.csv and log.txt with the default parameters",
        "",
    };
    QCOMPARE(result.out.split('\n'), expected);
}

void tst_ChaseSummary::csvRows()
{
    Result result;
    QVERIFY(run({"--csv", "weight-2", "weight-1"}, &result));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split("\r\n");
    // A header, two rows and the empty piece after the last CRLF.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines.at(0), "label,directory,params,document,seed,games,caught,caught_percent,guard_steps_mean,"
                          "guard_steps_ci95_low,guard_steps_ci95_high,interest,published_i,published_source");
    // Rows in the order the directories were given.
    QStringList second = lines.at(1).split(',');
    QCOMPARE(second.size(), 14);
    QVERIFY(qAbs(second.at(12).toDouble() - handComputedI()) < 1e-12);
    second[12] = "I";
    // The mean of 10 and 20 is 15 with a standard error of 5; 12.706 * 5 = 63.53 gives both
    // bounds. The lower one stays negative, not cut off at 0.
    QCOMPARE(second.join(','), "chooser.weight=2 test.osbt.xml free speed 1 limit 30 seed 2,weight-2,chooser.weight=2,test.osbt.xml,2,3,2,"
                               "66.66666666666667,15,-48.5310236808,78.5310236808,0.3,I,log");
    QCOMPARE(lines.at(2), "chooser.weight=1 test.osbt.xml free speed max seed 1,weight-1,chooser.weight=1,test.osbt.xml,1,4,3,75,40,"
                          "15.158,64.842,0.41,0.523,summary");
}

// weight-1 (seed 1: steps 30, 40, 50 caught, one win), a copy of it with
// seed 5 and weight-2's games (10, 20 caught, one limit), and weight-2
// itself, which has other parameters. With two runs a resample holds
// either run twice or both, so the intervals span the two runs' figures.
void tst_ChaseSummary::poolGroupsRunsThatDifferOnlyInTheirSeed()
{
    const QString first = copyOfRun("weight-1", "pool-seed-1");
    const QString fifth = copyOfRun("weight-1", "pool-seed-5");
    // The copy already holds weight-1's results, and QFile::copy would refuse to replace them.
    QFile::remove(fifth + "/results.csv");
    QVERIFY(QFile::copy(runs + "/weight-2/results.csv", fifth + "/results.csv"));
    QFile summaryFile(fifth + "/summary.json");
    QVERIFY(summaryFile.open(QIODevice::ReadWrite));
    QByteArray summary = summaryFile.readAll();
    summary.replace("\"seed\": 1", "\"seed\": 5");
    // Truncating also moves the file position, left at the end by readAll(), back to 0, so the
    // write starts at the beginning.
    QVERIFY(summaryFile.resize(0));
    summaryFile.write(summary);
    // Flushes the new summary to disk before the child process reads it.
    summaryFile.close();

    Result result, again;
    // weight-2 stands between the two runs of one group, so grouping cannot depend on neighbouring
    // arguments.
    QVERIFY(run({"--pool", first, "weight-2", fifth}, &result));
    QVERIFY(run({"--pool", first, "weight-2", fifth}, &again));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    const QStringList lines = result.out.split('\n');
    // Runs weigh equally, whatever their number of games: 70.8 is the mean of 75.0 and 66.7, not 5
    // / 7 = 71.4, and 27.5 is the mean of 40 and 15. The 7 games are 4 + 3, with 3 + 2 captures,
    // one win and one limit.
    QCOMPARE(lines.value(2), QStringLiteral("| chooser.weight=1 test.osbt.xml free speed max | 2 | 7 | 5 / 1 / 1 | 70.8 [66.7, 75.0] "
                                            "| 27.5 [15.0, 40.0] | 30.0 [15.0, 40.0] | %1, %2 |").arg(first, fifth));
    // A group of one run shows its figures without intervals.
    QCOMPARE(lines.value(3), QStringLiteral("| chooser.weight=2 test.osbt.xml free speed 1 limit 30 | 1 | 3 | 2 / 0 / 1 "
                                            "| 66.7 | 15.0 | 15.0 | weight-2 |"));
    // Seeded: the same table every time.
    QCOMPARE(again.out, result.out);
}

void tst_ChaseSummary::publishedInterest_data()
{
    QTest::addColumn<QString>("fixture");
    // What to do to the copy: a file to remove or to replace with content.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    // Text, not a number, so that an empty string can demand an empty field.
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("source");
    QTest::newRow("from summary.json") << "weight-1" << "" << "" << "0.523" << "summary";
    QTest::newRow("from the log") << "weight-2" << "" << "" << "0.7665743239197524" << "log";
    // A game cut short by Reset or a signal is no hunt: the same I.
    QTest::newRow("from the log with a reset row besides")
        << "weight-2" << "results.csv"
        << "game,outcome,guard_steps\n1,caught,10\n2,caught,20\n3,limit,30\n4,reset,3\n" << "0.7665743239197524"
        << "log";
    // Nor is a game whose trees all ended.
    QTest::newRow("from the log with an ended row besides")
        << "weight-2" << "results.csv"
        << "game,outcome,guard_steps\n1,caught,10\n2,ended,7\n3,caught,20\n4,limit,30\n" << "0.7665743239197524"
        << "log";
    QTest::newRow("no log: left empty") << "weight-2" << "log.txt" << "" << "" << "";
    // The third capture, at 30 steps, has no counterpart in the log; the field must then stay
    // empty, not be computed from the other two.
    QTest::newRow("a capture without its log row: left empty")
        << "weight-2" << "results.csv"
        << "game,outcome,guard_steps\n1,caught,10\n2,caught,20\n3,caught,30\n" << "" << "";
    QTest::newRow("null in summary.json: left empty without the log")
        << "weight-2" << "summary.json" << "{\"published\": {\"I\": null}, \"seed\": 2}" << "" << "";
}

void tst_ChaseSummary::publishedInterest()
{
    QFETCH(QString, fixture);
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, published);
    QFETCH(QString, source);

    // The row's tag names the directory, so no row sees another row's edits.
    const QString copy = copyOfRun(fixture, QTest::currentDataTag());
    if (!file.isEmpty()) {
        QFile::remove(copy + "/" + file);
        if (!content.isEmpty()) {
            // The inner scope closes the file, and so flushes it, before the program runs.
            QFile replaced(copy + "/" + file);
            QVERIFY(replaced.open(QIODevice::WriteOnly));
            replaced.write(content.toUtf8());
        }
    }
    Result result;
    QVERIFY(run({"--csv", copy}, &result));
    QCOMPARE(result.exitCode, 0);
    const QStringList fields = result.out.split("\r\n").value(1).split(',');
    QCOMPARE(fields.size(), 14);
    if (published.isEmpty())
        QCOMPARE(fields.at(12), QString());
    else
        QVERIFY2(qAbs(fields.at(12).toDouble() - published.toDouble()) < 1e-12, qPrintable(fields.at(12)));
    QCOMPARE(fields.at(13), source);
}

// Each message is only the start of the expected error, with %1 for the run directory. Those for
// files that cannot be read stop before the reason.
void tst_ChaseSummary::unreadableRunsAreNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no summary.json") << "summary.json" << "" << "cannot read %1/summary.json: ";
    QTest::newRow("summary.json no JSON") << "summary.json" << "{\"games\": " << "%1/summary.json: not a JSON object";
    QTest::newRow("no results.csv") << "results.csv" << "" << "cannot read %1/results.csv: ";
    QTest::newRow("results.csv of another kind") << "results.csv" << "a,b\n1,2\n"
                                                 << "%1/results.csv: no outcome and guard_steps columns";
    QTest::newRow("a short row") << "results.csv" << "game,outcome,guard_steps\n1,caught,10\n2,caught\n"
                                 << "%1/results.csv:3: not a row of 3 fields";
    QTest::newRow("steps no number") << "results.csv" << "game,outcome,guard_steps\n1,caught,ten\n"
                                     << "%1/results.csv:2: not a row of 3 fields with a whole number";
    // Too large, negative, fractional, and 2^32, one above the highest seed allowed. In the
    // message, arg() puts "%1" back in for %1, leaving that placeholder for the test to fill with
    // the directory; 1e308 is expected back as 1e+308.
    for (const char *seed : {"1e308", "-1", "2.5", "4294967296"}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed)))
            << "summary.json" << QStringLiteral("{\"seed\": %1}").arg(seed)
            << QStringLiteral("%1/summary.json: seed %2 is no whole number from 0 to 4294967295").arg("%1", seed == QByteArray("1e308") ? "1e+308" : seed);
    }
}

void tst_ChaseSummary::unreadableRunsAreNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, message);

    const QString broken = copyOfRun("weight-1", QStringLiteral("broken-%1").arg(QTest::currentDataTag()));
    QFile::remove(broken + "/" + file);
    if (!content.isEmpty()) {
        QFile replaced(broken + "/" + file);
        QVERIFY(replaced.open(QIODevice::WriteOnly));
        replaced.write(content.toUtf8());
    }
    Result result;
    // The broken run sits between two good ones, so the program has to go on after the error, and
    // the exit code is 1 although two rows are printed.
    QVERIFY(run({"weight-2", broken, "weight-1"}, &result));
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.startsWith("chase-summary: " + message.arg(broken)), qPrintable(result.err));
    QCOMPARE(result.err.count('\n'), 1);
    // The others are still summarised, in order.
    const QStringList lines = result.out.split('\n');
    // Guards the at() calls below, which must not go past the end of the list.
    QVERIFY(lines.size() > 4);
    QVERIFY(lines.at(2).startsWith("| chooser.weight=2 "));
    QVERIFY(lines.at(3).startsWith("| chooser.weight=1 "));
    QCOMPARE(lines.at(4), QString());
}

// A --param value and a document name may hold line breaks and bars;
// the Markdown row stays one line of six cells, the CSV field is quoted.
void tst_ChaseSummary::lineBreaksInALabelKeepItsRowOneLine()
{
    const QString odd = copyOfRun("weight-1", "odd");
    QFile summaryFile(odd + "/summary.json");
    QVERIFY(summaryFile.open(QIODevice::ReadOnly));
    QByteArray summary = summaryFile.readAll();
    summaryFile.close();
    // The doubled backslashes write JSON escapes into the file, which stays valid JSON; the line
    // breaks only come into being when the program parses it.
    summary.replace("chooser.weight=1", "chooser.weight=1\\n| 9 | 9 |").replace("/data/trees/test.osbt.xml", "/data/a\\r\\nb.xml");
    QVERIFY(summaryFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    summaryFile.write(summary);
    summaryFile.close();

    Result result;
    QVERIFY(run({odd}, &result));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split('\n');
    QCOMPARE(lines.size(), 4);
    // In Markdown the breaks appear as a visible backslash and letter, and each bar gets a
    // backslash so that it does not open a new cell.
    QVERIFY2(lines.at(2).startsWith("| chooser.weight=1\\n\\| 9 \\| 9 \\| a\\r\\nb.xml "), qPrintable(lines.at(2)));
    QVERIFY2(lines.at(2).endsWith(" | 4 | 75.0 | 40.0 [15.2, 64.8] | 0.410 | 0.523 |"), qPrintable(lines.at(2)));
    QVERIFY(run({"--csv", odd}, &result));
    // CSV keeps the raw characters inside quotes. The whole output is searched because splitting
    // at CRLF would cut this field in two.
    QVERIFY2(result.out.contains("\"chooser.weight=1\n| 9 | 9 | a\r\nb.xml free speed max seed 1\""), qPrintable(result.out));
}

void tst_ChaseSummary::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no directory") << QStringList{} << "chase-summary: no run directory given";
    // weight-1 is a readable run, so only the option can cause the failure.
    QTest::newRow("unknown option") << QStringList{"--markdown", "weight-1"} << "chase-summary: Unknown option 'markdown'.";
}

void tst_ChaseSummary::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Result result;
    QVERIFY(run(arguments, &result));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    // The line break makes the first line match in full, while further lines may follow.
    QVERIFY2(result.err.startsWith(message + "\n"), qPrintable(result.err));
}

// The help ends with an example and the exit codes.
void tst_ChaseSummary::help()
{
    Result result;
    QVERIFY(run({"--help"}, &result));
    QCOMPARE(result.exitCode, 0);
    // Everything after the first "Example:" heading, or an empty string without one, which fails
    // the next check.
    const QString ending = result.out.section("\nExample:\n", 1);
    QVERIFY2(ending.startsWith("  chase-summary "), qPrintable(result.out));
    QVERIFY2(ending.contains("\nExit codes:\n  0  "), qPrintable(result.out));
    QVERIFY2(result.out.endsWith("  2  bad options\n"), qPrintable(result.out));
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in a
// .cpp file, not in a header.
QTEST_MAIN(tst_ChaseSummary)
#include "tst_chasesummary.moc"
