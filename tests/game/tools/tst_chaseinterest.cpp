/*
 * Checks the chase-interest program from outside. writeLog() and row() put small logs into one
 * temporary directory, run() starts the program on them and fills a Result, and the tests compare
 * it with figures worked out here from the same counts. The expected exit codes are 0 when the
 * logs were scored without complaint, 1 when bad rows were named and skipped, and 2 with nothing
 * on stdout when an option or a log was refused.
 */
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// chase-interest, run as the user runs it: a process with arguments, its
// stdout, stderr and exit code.
class tst_ChaseInterest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void realLogMatchesItsLastRow();
    void optionsReachTheFigures();
    void aLogWithoutRowsScoresZero();
    void largestCountsAreScored();
    void badRowsAreNamedAndSkipped_data();
    void badRowsAreNamedAndSkipped();
    void badRowsAcrossLogsInOrder();
    void unreadableLog_data();
    void unreadableLog();
    void pipesAreReadAsFiles_data();
    void pipesAreReadAsFiles();
    void notALogIsRefused_data();
    void notALogIsRefused();
    void aLineLongerThanARowIsABadRow();
    void badOptions_data();
    void badOptions();
    void helpAndVersion();

private:
    // The initial exit code of -1 matches none of the expected codes, so a Result that run() left
    // unfilled cannot pass for a finished run.
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QJsonObject json;
    };
    // False, with the reason logged, when the program did not end within
    // its bound or crashed.
    bool run(const QStringList &arguments, Result *result);
    QString writeLog(const QString &name, const QStringList &lines);
    static QString row(const QList<int> &counts, const QString &killTime = QString());

    // Shared by the tests of this class, which reuse names such as good.txt; writeLog() truncates,
    // so a later test does not see an earlier one's lines.
    QTemporaryDir dir;
    QString realLog;
};

namespace {

// The game log's notation for a float: QTextStream's default.
QString streamText(float value)
{
    // The default is six significant digits, so 0.70710677 becomes "0.707107" and 0.00001 becomes
    // "1e-05". Figures compared through this text agree to the log's precision, not to the last
    // bit.
    QString text;
    QTextStream(&text) << value;
    return text;
}

// Written into the test logs and also used to strip header lines from the real one by whole-line
// comparison, so it must match the game's header character for character.
const QString header = QStringLiteral(
    ";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;");

} // namespace

void tst_ChaseInterest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so a missing program or data file is
    // reported once.
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(CHASE_INTEREST_BIN)).isExecutable());
    realLog = QFINDTESTDATA("data/capture-log.txt");
    QVERIFY(!realLog.isEmpty());
}

bool tst_ChaseInterest::run(const QStringList &arguments, Result *result)
{
    QProcess process;
    process.start(QStringLiteral(CHASE_INTEREST_BIN), arguments);
    // Also false when the program could not be started. After kill() the second wait lets the
    // process end before QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        qWarning("chase-interest did not end within 30 s");
        return false;
    }
    // A crashed process has no meaningful exit code, so the Result stays as it was.
    if (process.exitStatus() != QProcess::NormalExit) {
        qWarning("chase-interest crashed: %s", process.readAllStandardError().constData());
        return false;
    }
    result->exitCode = process.exitCode();
    result->out = process.readAllStandardOutput();
    result->err = process.readAllStandardError();
    // Output that is not a JSON object gives an empty object here and no failure. Tests of refused
    // input can therefore use run() too, and the others must make sure that a key is really there.
    result->json = QJsonDocument::fromJson(result->out).object();
    return true;
}

QString tst_ChaseInterest::writeLog(const QString &name, const QStringList &lines)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The last line gets a newline as well. An empty list still writes one newline, so the file
    // then holds a single blank line.
    file.write((lines.join('\n') + '\n').toUtf8());
    return path;
}

// A row with these counts in the first cells, the rest 0; its kill time is
// their sum unless given. The figures after it are the game's business;
// any numbers do.
QString tst_ChaseInterest::row(const QList<int> &counts, const QString &killTime)
{
    // row({3, 1}) gives "3:1:0:...:0;4;1;0.5;0.25;0;1e-05;2;3": 225 counts, the kill time 4 and
    // seven figures, nine fields in all. At most 225 counts may be given, and their sum must fit
    // an int. Passing killTime makes a row whose kill time can disagree with its counts.
    QStringList texts(225, QStringLiteral("0"));
    int sum = 0;
    for (int i = 0; i < counts.size(); ++i) {
        texts[i] = QString::number(counts.at(i));
        sum += counts.at(i);
    }
    return texts.join(':') + ';' + (killTime.isNull() ? QString::number(sum) : killTime)
        + QStringLiteral(";1;0.5;0.25;0;1e-05;2;3");
}

void tst_ChaseInterest::realLogMatchesItsLastRow()
{
    Result result;
    QVERIFY(run({realLog}, &result));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());

    QFile file(realLog);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Takes out the header wherever it occurs, so that what remains is one line for each record.
    rows.removeAll(header);
    QVERIFY(rows.size() >= 3);
    QCOMPARE(result.json.value("records").toInt(), rows.size());

    // The game wrote the last row over every record of its run.
    const QStringList last = rows.last().split(';');
    const QJsonObject seed = result.json.value("seed").toObject();
    const char *columns[] = {"average_kill_time", "interest", "challenge", "behavioral",
                             "spatial", "max_deviation", "standard_deviation"};
    // Field 0 holds the counts and field 1 the kill time, so figure i stands in field i + 2: the
    // average kill time in field 2, the standard deviation in field 8.
    for (int i = 0; i < 7; ++i) {
        // A missing key would read as 0 and could match a figure that is 0 in the log, so the type
        // is checked first.
        QVERIFY2(seed.value(columns[i]).isDouble(), columns[i]);
        QCOMPARE(streamText(float(seed.value(columns[i]).toDouble())), last.at(i + 2));
    }

    // The published form over the same kill times, with every default.
    QList<int> killTimes;
    for (const QString &line : std::as_const(rows))
        killTimes << line.split(';').at(1).toInt();
    // Without --tmax the longest kill time in the log serves as t_max, which the program reports
    // as observed.
    const int longest = *std::max_element(killTimes.cbegin(), killTimes.cend());
    // The start value 0.0 makes the sum a double, so it cannot overflow an int and the division
    // keeps its fraction.
    const double mean = std::accumulate(killTimes.cbegin(), killTimes.cend(), 0.0) / killTimes.size();
    const QJsonObject published = result.json.value("published").toObject();
    QCOMPARE(published.value("t_max").toObject(), (QJsonObject{{"steps", longest}, {"observed", true}}));
    QCOMPARE(published.value("t_min").toInt(), 12);
    QCOMPARE(published.value("mean_t").toDouble(), mean);
    // With the default p1 of 0.5 the power is a square root.
    QCOMPARE(published.value("T").toDouble(), std::sqrt(1.0 - mean / longest));
    QCOMPARE(published.value("p1").toDouble(), 0.5);
    QCOMPARE(published.value("p2").toDouble(), 1.0);
    QCOMPARE(published.value("p3").toDouble(), 4.0);
    QCOMPARE(published.value("weights").toArray(), (QJsonArray{1, 2, 1}));
    QCOMPARE(published.value("sd").toString(), QStringLiteral("sample"));
    const double I = published.value("I").toDouble();
    // The default weights 1, 2, 1 add up to 4, the divisor.
    QCOMPARE(I, (published.value("T").toDouble() + 2 * published.value("S").toDouble()
                 + published.value("H").toDouble()) / 4);
    // T, S and H all being 0 would satisfy the equation above; this rules that out.
    QVERIFY(I > 0.0 && I < 1.0);
}

void tst_ChaseInterest::optionsReachTheFigures()
{
    // Kill times 10, 20, 30: ten cells once each (H_k = 1), one cell 20
    // times (0), two cells 15 times each (ln 2 / ln 30).
    const QString log = writeLog("options.txt", {header, row(QList<int>(10, 1)), row({20}), row({15, 15})});
    Result result;
    QVERIFY(run({"--p1", "1", "--p2", "2", "--p3", "1", "--weights", "3,0,1", "--tmax", "300", "--tmin", "5",
                 "--sd", "population", log},
                &result));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());

    const QJsonObject published = result.json.value("published").toObject();
    // The mean 20 over the longest kill time 30 gives 1 - 2/3, raised to p1 = 1. The 30 comes from
    // the records: --tmax 300 does not enter T.
    const double T = 1.0 / 3;
    // The population deviation of 10, 20, 30 is sqrt((100 + 0 + 100) / 3), about 8.165. It is
    // divided by half of sqrt(3 / 2), for three records, times 300 - 5 = 295, about 180.65.
    // Squared for p2 = 2, that is about 0.002, so here --tmax and --tmin do count.
    const double S = std::pow(std::sqrt(200.0 / 3) / (0.5 * std::sqrt(1.5) * 295), 2);
    // The mean of the three rows' values 1, 0 and ln 2 / ln 30; p3 = 1 leaves it as it is.
    const double H = (1.0 + std::log(2.0) / std::log(30.0)) / 3;
    QCOMPARE(published.value("T").toDouble(), T);
    QCOMPARE(published.value("S").toDouble(), S);
    QCOMPARE(published.value("H").toDouble(), H);
    // Weights 3, 0, 1 drop S altogether and divide by 3 + 0 + 1 = 4.
    QCOMPARE(published.value("I").toDouble(), (3 * T + H) / 4);
    QCOMPARE(published.value("t_max").toObject(), (QJsonObject{{"steps", 300}, {"observed", false}}));
    QCOMPARE(published.value("t_min").toInt(), 5);
    QCOMPARE(published.value("sd").toString(), QStringLiteral("population"));
    QCOMPARE(published.value("weights").toArray(), (QJsonArray{3, 0, 1}));
    QCOMPARE(published.value("p1").toDouble(), 1.0);
    QCOMPARE(published.value("p2").toDouble(), 2.0);
    QCOMPARE(published.value("p3").toDouble(), 1.0);

    // The game's own figures ignore the published options: its population
    // deviation and default weights over the same records.
    const QJsonObject seed = result.json.value("seed").toObject();
    QCOMPARE(seed.value("average_kill_time").toDouble(), 20.0);
    // These figures are printed as floats: 0.33333334 read back as a double is not 1/3. Both sides
    // are therefore narrowed to float before they are compared.
    QCOMPARE(float(seed.value("challenge").toDouble()), float(1.0 - 20.0 / 30));
    QCOMPARE(float(seed.value("standard_deviation").toDouble()), float(std::sqrt(200.0 / 3)));
    // Half the observed spread, (30 - 10) / 2 = 10, times sqrt(3 / 2). The 300 and 5 from the
    // options play no part in it.
    QCOMPARE(float(seed.value("max_deviation").toDouble()), float(10 * std::sqrt(1.5)));
    // A float prints with the fewest digits that read back as it.
    QVERIFY2(result.out.contains("\"challenge\": 0.33333334,\n"), result.out.constData());
}

void tst_ChaseInterest::aLogWithoutRowsScoresZero()
{
    // Two headers with a blank line between them: a valid log that holds no record, and not an
    // error.
    const QString log = writeLog("empty.txt", {header, QString(), header});
    Result result;
    QVERIFY(run({log}, &result));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.json.value("records").toInt(), 0);
    const QJsonObject seed = result.json.value("seed").toObject();
    const QJsonObject published = result.json.value("published").toObject();
    for (const char *name : {"interest", "challenge", "behavioral", "spatial"})
        QCOMPARE(seed.value(name).toDouble(-1), 0.0);
    for (const char *name : {"I", "T", "S", "H"})
        QCOMPARE(published.value(name).toDouble(-1), 0.0);
    QCOMPARE(published.value("t_max").toObject(), (QJsonObject{{"steps", 0}, {"observed", true}}));
}

// Counts as large as a row can hold: each row is read back cell by cell, not
// count by count, so six such rows end well within the run's bound.
void tst_ChaseInterest::largestCountsAreScored()
{
    const int largest = std::numeric_limits<int>::max();
    QStringList lines{header};
    // Record number cell has its whole count in that one cell, so its kill time is exactly the
    // largest int and still fits. Adding two of these kill times already overflows an int, so the
    // averages below need a wider sum.
    for (int cell = 0; cell < 6; ++cell) {
        QList<int> counts(cell + 1, 0);
        counts[cell] = largest;
        lines << row(counts);
    }
    Result result;
    QVERIFY(run({writeLog("largest.txt", lines)}, &result));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.json.value("records").toInt(), 6);
    const QJsonObject seed = result.json.value("seed").toObject();
    QCOMPARE(seed.value("max_kill_time").toInt(), largest);
    QCOMPARE(seed.value("min_kill_time").toInt(), largest);
    // A float cannot hold 2147483647 and rounds it to 2147483648, so the expected value is rounded
    // in the same way. The double mean_t further down is exact.
    QCOMPARE(float(seed.value("average_kill_time").toDouble()), float(largest));
    // Every record keeps to one cell of its own.
    QCOMPARE(seed.value("spatial").toDouble(-1), 0.0);
    QCOMPARE(result.json.value("published").toObject().value("mean_t").toDouble(), double(largest));
}

void tst_ChaseInterest::badRowsAreNamedAndSkipped_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");

    // The base row visits each of the 225 cells once, which agrees with the kill time 225 in tail;
    // a case then spoils one part of it.
    QStringList counts(225, "1");
    const QString tail = ";225;1;0.5;0.25;0;1e-05;2;3";
    // index counts from 0 but the messages count from 1, so with(4, "x") is reported as visit
    // count 5. The kill time stays 225, so a changed count can upset the sum too; the reason
    // expected is the one about the count itself.
    auto with = [&](int index, const QString &text) {
        QStringList changed = counts;
        changed[index] = text;
        return changed.join(':');
    };

    QTest::newRow("too few fields") << "1:2;3" << "expected 9 fields, found 2";
    // The extra semicolon at the end adds an empty tenth field.
    QTest::newRow("too many fields") << counts.join(':') + tail + ";" << "expected 9 fields, found 10";
    // The kill time is lowered to 224 along with the counts, so the number of counts is the one
    // thing wrong.
    QTest::newRow("a count short") << counts.mid(1).join(':') + ";224;1;0.5;0.25;0;1e-05;2;3"
                                   << "expected 225 visit counts, found 224";
    QTest::newRow("a count not a number") << with(4, "x") + tail << "visit count 5 is not a number: \"x\"";
    QTest::newRow("an empty count") << with(224, "") + tail << "visit count 225 is not a number: \"\"";
    QTest::newRow("a count with a space") << with(0, " 1") + tail << "visit count 1 is not a number: \" 1\"";
    QTest::newRow("a negative count") << with(9, "-3") + tail << "visit count 10 is negative: -3";
    // One more than the largest 32-bit int.
    QTest::newRow("a count that does not fit") << with(0, "2147483648") + tail
                                               << "visit count 1 does not fit: 2147483648";
    QStringList huge = counts;
    // Each of the two counts fits an int by itself, but 2 * 2147483647 + 223 = 4294967517 does
    // not.
    huge[0] = huge[1] = "2147483647";
    QTest::newRow("counts whose sum does not fit") << huge.join(':') + tail
                                                   << "the visit counts add up to 4294967517, which does not fit";
    QTest::newRow("kill time not a number") << counts.join(':') + ";22x5;1;0.5;0.25;0;1e-05;2;3"
                                            << "kill time is not a number: \"22x5\"";
    QTest::newRow("kill time not the sum") << counts.join(':') + ";224;1;0.5;0.25;0;1e-05;2;3"
                                           << "kill time 224 is not the sum of the visit counts, 225";
    QTest::newRow("a figure not a number") << counts.join(':') + ";225;1;high;0.25;0;1e-05;2;3"
                                           << "interest is not a number: \"high\"";
    QTest::newRow("the last figure empty") << counts.join(':') + ";225;1;0.5;0.25;0;1e-05;2;"
                                           << "standard deviation is not a number: \"\"";
    // A NUL would end the line written to stderr, an escape would move the
    // terminal: the reason shows both as codes.
    QTest::newRow("a figure with a NUL and an escape")
        << counts.join(':') + ";225;1;hi" + QChar(0) + "gh" + QChar(0x1b) + ";0.25;0;1e-05;2;3"
        << "interest is not a number: \"hi\\x00gh\\x1b\"";
}

void tst_ChaseInterest::badRowsAreNamedAndSkipped()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);

    const QStringList good{row({3, 1}), row({2, 2, 2})};
    // The spoilt row is the third line, after the header and a good row, hence ":3:" in the
    // message. The blank line behind it is passed over without a message.
    const QString bad = writeLog("bad.txt", {header, good.at(0), line, QString(), good.at(1)});
    const QString clean = writeLog("clean.txt", {header, good.at(0), good.at(1)});

    Result badResult;
    QVERIFY(run({bad}, &badResult));
    QCOMPARE(badResult.exitCode, 1);
    QCOMPARE(QString::fromUtf8(badResult.err), bad + ":3: " + reason + '\n');

    // The other rows are scored as if the bad one were not there.
    Result cleanResult;
    QVERIFY(run({clean}, &cleanResult));
    QCOMPARE(cleanResult.exitCode, 0);
    QCOMPARE(badResult.json.value("records").toInt(), 2);
    // Compares the whole output, so a bad row that leaked into any figure would show.
    QCOMPARE(badResult.json, cleanResult.json);
}

void tst_ChaseInterest::badRowsAcrossLogsInOrder()
{
    const QString first = writeLog("first.txt", {header, "junk", row({4}), row({1, 1}, "3")});
    const QString second = writeLog("second.txt", {header, row({5, 5}), header, "", "1;2;3;4;5;6;7;8;9"});
    Result result;
    QVERIFY(run({first, second}, &result));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QString::fromUtf8(result.err),
             first + ":2: expected 9 fields, found 1\n" + first
                 + ":4: kill time 3 is not the sum of the visit counts, 2\n" + second
                 + ":5: expected 225 visit counts, found 1\n");
    QCOMPARE(result.json.value("records").toInt(), 2);
    // The rows left have kill times 4 and 10, so the average runs over both logs.
    QCOMPARE(result.json.value("seed").toObject().value("average_kill_time").toDouble(), 7.0);
}

void tst_ChaseInterest::unreadableLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.txt";
    QTest::newRow("a directory") << ".";
}

void tst_ChaseInterest::unreadableLog()
{
    QFETCH(QString, name);
    const QString good = writeLog("good.txt", {header, row({1, 1})});
    const QString path = dir.filePath(name);
    Result result;
    // The readable log comes first, to show that its figures are not printed when a later log
    // fails.
    QVERIFY(run({good, path}, &result));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    // Only the start is compared, since the reason after it may be worded by the system. The
    // newline count then holds the message to one line.
    QVERIFY2(result.err.startsWith((path + ": cannot be opened: ").toUtf8()), result.err.constData());
    QCOMPARE(result.err.count('\n'), 1);
}

void tst_ChaseInterest::pipesAreReadAsFiles_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("standard input from a pipe") << false;
    QTest::newRow("a named pipe") << true;
}

// A log that comes through a pipe is scored as the same log in a file is.
void tst_ChaseInterest::pipesAreReadAsFiles()
{
    QFETCH(bool, fifo);
    Result fromFile;
    QVERIFY(run({realLog}, &fromFile));
    QCOMPARE(fromFile.exitCode, 0);
    QFile log(realLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();

    const QString pipePath = dir.filePath("log.fifo");
    QProcess process;
    if (fifo) {
        // mkfifo() fails when the path already exists.
        QFile::remove(pipePath);
        QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
        process.start(QStringLiteral(CHASE_INTEREST_BIN), {pipePath});
        // The writing end opens once the program has opened the reading end.
        int writer = -1;
        QDeadlineTimer opened(10000);
        // A non-blocking open for writing fails on a named pipe until some process has it open for
        // reading. Retrying every 10 ms thus waits for the program but gives up after 10 s, where
        // a blocking open could hang the test.
        while ((writer = ::open(QFile::encodeName(pipePath).constData(), O_WRONLY | O_NONBLOCK)) < 0
               && !opened.hasExpired())
            QThread::msleep(10);
        QVERIFY2(writer >= 0, "chase-interest did not open the pipe within 10 s");
        ::fcntl(writer, F_SETFL, 0);
        // The descriptor is blocking again by now, so a single write() can pass on a log larger
        // than the pipe's buffer while the program reads. Closing it afterwards gives the program
        // its end of file.
        QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(writer);
    } else {
        process.start(QStringLiteral(CHASE_INTEREST_BIN), {QStringLiteral("/dev/stdin")});
        QVERIFY(process.waitForStarted(10000));
        process.write(bytes);
        // Without this the program would wait for more input; bytes still buffered are sent before
        // the channel closes.
        process.closeWriteChannel();
    }
    QVERIFY2(process.waitForFinished(30000), "chase-interest did not end within 30 s");
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QJsonObject piped = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // Two empty objects would compare equal, so the reference must hold records.
    QVERIFY(fromFile.json.value("records").toInt() > 0);
    QCOMPARE(piped, fromFile.json);
}

void tst_ChaseInterest::notALogIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // /dev/zero and /dev/urandom never end, so they have to be refused by their kind and not by
    // reading them through. /dev/null gets the same reason, not the one for a log without lines.
    const QString device = QStringLiteral("not a game log: a device, neither a file nor a pipe");
    QTest::newRow("/dev/zero") << "/dev/zero" << device;
    QTest::newRow("/dev/urandom") << "/dev/urandom" << device;
    QTest::newRow("/dev/null") << "/dev/null" << device;
    QTest::newRow("a results table")
        << writeLog("results.csv", {"game,outcome,guard_steps,player_steps,goals,duration_ms,interest,challenge,"
                                    "behavior_div,spatial_div,seed",
                                    "1,caught,517,519,3,293,0.5178518,0.5,0.70710677,0.3464488,1"})
        << "not a game log: line 1 is neither a header (\";Board;...\") nor a row";
    QTest::newRow("a text after blank lines")
        << writeLog("notes.txt", {"", "  ", "the guard won"})
        << "not a game log: line 2 is neither a header (\";Board;...\") nor a row";
    QTest::newRow("an empty file") << writeLog("nothing.txt", {}) << "not a game log: it holds no line";
}

// What is not a game log is refused whole, with one line and exit code 2,
// rather than scored as no records or named line by line as bad rows.
void tst_ChaseInterest::notALogIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const QString good = writeLog("good.txt", {header, row({1, 1})});
    Result result;
    QVERIFY(run({good, path}, &result));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(QString::fromUtf8(result.err), path + ": " + reason + '\n');
}

// A line longer than any row is a bad row, skipped without being held: a
// 64 MB line costs the program a few megabytes, not several times the line.
void tst_ChaseInterest::aLineLongerThanARowIsABadRow()
{
    const QString path = dir.filePath("long.txt");
    {
        // The inner scope closes the file, so its contents are flushed before the program reads
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((header + '\n' + row({1, 1}) + '\n').toUtf8());
        // "1:" repeated 1048576 times is 2 MiB; written 32 times without a newline it makes one
        // line of 64 MiB.
        const QByteArray counts = QByteArray("1:").repeated(1 << 20);
        for (int i = 0; i < 32; ++i)
            file.write(counts);
        // The newline ends the long line. The good row behind it must still be found and scored,
        // which makes two records.
        file.write("\n" + row({2, 2}).toUtf8() + '\n');
    }
    Result result;
    QVERIFY(run({path}, &result));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QString::fromUtf8(result.err), path + ":3: longer than a row can be (16384 bytes)\n");
    QCOMPARE(result.json.value("records").toInt(), 2);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed memory back (its quarantine), so the
    // resident size says nothing of what the program keeps.
    return;
#endif
    // The largest resident size of any child this test has waited for.
    rusage usage = {};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // Linux reports ru_maxrss in kilobytes, so the bound is 64 MiB, the length of the line: a
    // program that held the whole line would exceed it. As the figure is the largest of all
    // children waited for, earlier runs fall under the bound too.
    QVERIFY2(usage.ru_maxrss < 64 * 1024, qPrintable(QStringLiteral("%1 KB resident").arg(usage.ru_maxrss)));
}

void tst_ChaseInterest::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no log") << QStringList{"--p1", "1"} << "no log given";
    QTest::newRow("unknown option") << QStringList{"--p4", "1", "log.txt"} << "Unknown option 'p4'.";
    QTest::newRow("missing value") << QStringList{"log.txt", "--p1"} << "Missing value after '--p1'.";
    QTest::newRow("p1 = 0") << QStringList{"--p1", "0", "log.txt"} << "--p1 takes a positive number, not \"0\"";
    // The value begins with a dash and must still be taken as the value of --p2, not as another
    // option.
    QTest::newRow("negative p2") << QStringList{"--p2", "-1", "log.txt"}
                                 << "--p2 takes a positive number, not \"-1\"";
    QTest::newRow("p3 not a number") << QStringList{"--p3", "four", "log.txt"}
                                     << "--p3 takes a positive number, not \"four\"";
    QTest::newRow("p1 nan") << QStringList{"--p1", "nan", "log.txt"} << "--p1 takes a positive number, not \"nan\"";
    QTest::newRow("p1 inf") << QStringList{"--p1", "inf", "log.txt"} << "--p1 takes a positive number, not \"inf\"";
    // The refused text is filled in for %1 as the user typed it.
    const QString weights = "--weights takes three numbers G,D,E, none negative and not all 0, not \"%1\"";
    QTest::newRow("two weights") << QStringList{"--weights", "1,2", "log.txt"} << weights.arg("1,2");
    QTest::newRow("weights all 0") << QStringList{"--weights", "0,0,0", "log.txt"} << weights.arg("0,0,0");
    QTest::newRow("a negative weight") << QStringList{"--weights", "1,-1,1", "log.txt"} << weights.arg("1,-1,1");
    QTest::newRow("a weight not a number") << QStringList{"--weights", "1,x,1", "log.txt"} << weights.arg("1,x,1");
    // arg() with two texts fills the option's name and the refused value. Zero is allowed here,
    // unlike for --p1.
    const QString steps = "--%1 takes a whole number of steps, 0 or more, not \"%2\"";
    QTest::newRow("negative tmax") << QStringList{"--tmax", "-3", "log.txt"} << steps.arg("tmax", "-3");
    QTest::newRow("fractional tmax") << QStringList{"--tmax", "1.5", "log.txt"} << steps.arg("tmax", "1.5");
    QTest::newRow("tmin not a number") << QStringList{"--tmin", "x", "log.txt"} << steps.arg("tmin", "x");
    QTest::newRow("unknown deviation") << QStringList{"--sd", "median", "log.txt"}
                                       << "--sd takes sample or population, not \"median\"";
}

void tst_ChaseInterest::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The log would be read if the options were accepted; it is not.
    QVERIFY(QDir::setCurrent(dir.path()));
    // The program inherits the working directory set above, so the bare name log.txt in the
    // arguments finds this file.
    writeLog("log.txt", {header, row({1, 1})});
    Result result;
    QVERIFY(run(arguments, &result));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    // After the message comes a fixed second line that points to --help, the same for each bad
    // option.
    QCOMPARE(QString::fromUtf8(result.err),
             "chase-interest: " + message + "\nTry 'chase-interest --help'.\n");
}

void tst_ChaseInterest::helpAndVersion()
{
    Result help;
    QVERIFY(run({"--help"}, &help));
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QByteArray());
    for (const char *option : {"--p1 <X>", "--p2 <X>", "--p3 <X>", "--weights <G,D,E>", "--tmax <T>",
                               "--tmin <T>", "--sd <sample|population>", "LOG..."})
        QVERIFY2(help.out.contains(option), option);
    // It ends with an example and the exit codes.
    const QByteArray ending = help.out.mid(help.out.indexOf("\nExample:\n"));
    QVERIFY2(ending.contains("\n  chase-interest ") && ending.contains("\nExit codes:\n  0  "), help.out.constData());
    // Compared to the last character, line wrap included, so rewording the final exit code or
    // adding text after it needs a change here.
    QVERIFY2(help.out.endsWith(QByteArray("  2  bad options, or a log that cannot be read or is not a game log (nothing on\n"
                                                  "     stdout)\n")),
             help.out.constData());

    Result version;
    QVERIFY(run({"--version"}, &version));
    QCOMPARE(version.exitCode, 0);
    // Checks the form, three numbers with dots between them, so a new version number needs no
    // change here.
    QVERIFY2(QRegularExpression("^chase-interest \\d+\\.\\d+\\.\\d+\n$").match(version.out).hasMatch(),
             version.out.constData());
}

// Uses a QCoreApplication, so the test needs no display. The include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ChaseInterest)
#include "tst_chaseinterest.moc"
