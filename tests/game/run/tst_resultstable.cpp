/*
 * Checks a results table by its bytes: rows go through ResultsTable into a file in a temporary
 * directory, and the file is read back separately and compared with literal text. The formatting
 * helpers are also tested alone, data-driven, with floats judged by their bits. Write failures are
 * provoked by a file size limit, by /dev/full and by a directory that does not exist. The size
 * limit belongs to the whole process, so it is held in a scope that ends before the test goes on.
 */
#include <QtTest>

#include <charconv>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "floattext.h"
#include "resultstable.h"

// Lets a GameResult travel in a QVariant, which the QFETCH in row() relies on.
Q_DECLARE_METATYPE(GameResult)

static QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // A marker instead of empty bytes, so that a file that cannot be opened is not mistaken for an
    // empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Comparing bits is stricter than QCOMPARE on floats, which accepts values that are merely close;
// memcpy reads the representation without breaking the aliasing rules.
static quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

static GameResult result(int game, GameResult::Outcome outcome, int guardSteps, int playerSteps, int goals, qint64 durationMs,
                         float interest, float challenge, float behavior, float spatial, quint32 seed)
{
    // Filled by position, so the order here must follow the order of the struct's fields; the last
    // field is left empty.
    return GameResult{game, outcome, guardSteps, playerSteps, goals, durationMs, interest, challenge, behavior, spatial, seed, {}};
}

// Needs nine significant digits: printed with fewer it reads back as a
// neighbour (six digits give "0.1", which is 0.1f, six places lower).
static const float nineDigits = 0x1.9999ap-4f;

// The limit on the size of files this process writes, for one call: past
// it a write is cut short, then refused with EFBIG (SIGXFSZ ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignored before the limit is lowered: by default SIGXFSZ ends the process, and the write
        // would never return its error.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit drops. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        limited.rlim_cur = bytes;
        installed = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes first, while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool installed = false;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

class tst_ResultsTable : public QObject
{
    Q_OBJECT
private slots:
    void writesHeaderAndRowsThrough();
    void row_data();
    void row();
    void floatsReadBackBitForBit_data();
    void floatsReadBackBitForBit();
    void field_data();
    void field();
    void failedRowIsCutBack();
    void failuresGiveTheReason_data();
    void failuresGiveTheReason();
};

void tst_ResultsTable::writesHeaderAndRowsThrough()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("results.csv");
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new header, so opening without truncation would leave a tail of this
        // text behind.
        old.write("an earlier run's table, longer than this one's\r\n");
    }
    ResultsTable table(fileName);
    QVERIFY(table.open());
    QVERIFY(table.append(result(1, GameResult::Outcome::Caught, 57, 61, 3, 1520, 0.527369f, 0.5f, 0.707107f, 0.375f, 42)));
    QVERIFY(table.append(result(2, GameResult::Outcome::Won, 230, 198, 7, 4011, 0.1f, 1e-05f, nineDigits, 0.0f, 42)));
    // Read while the table is still open: every row is in the file at once.
    QVERIFY(table.append(result(3, GameResult::Outcome::Limit, 500, 4, 0, 86400000, 1.0f, 0.33333334f, 0.25f, 1.0f, 4294967295u)));
    QCOMPARE(readAll(fileName),
             QByteArray("game,outcome,guard_steps,player_steps,goals,duration_ms,interest,challenge,behavior_div,spatial_div,seed\r\n"
                        "1,caught,57,61,3,1520,0.527369,0.5,0.707107,0.375,42\r\n"
                        "2,won,230,198,7,4011,0.1,1e-05,0.100000024,0,42\r\n"
                        "3,limit,500,4,0,86400000,1,0.33333334,0.25,1,4294967295\r\n"));
    QCOMPARE(table.errorString(), QString());
}

void tst_ResultsTable::row_data()
{
    QTest::addColumn<GameResult>("result");
    QTest::addColumn<QString>("row");
    QTest::newRow("reset, all zero") << result(9, GameResult::Outcome::Reset, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                                     << "9,reset,0,0,0,0,0,0,0,0,0";
    // The duration does not fit in 32 bits, and the interest needs eight digits to stay below 1.
    QTest::newRow("long game") << result(100000, GameResult::Outcome::Caught, 2000000000, 1, 7, 9000000000000LL, 0.999999940f,
                                         0.5f, 0.5f, 0.5f, 7)
                               << "100000,caught,2000000000,1,7,9000000000000,0.99999994,0.5,0.5,0.5,7";
}

void tst_ResultsTable::row()
{
    QFETCH(GameResult, result);
    QFETCH(QString, row);
    QCOMPARE(ResultsTable::row(result), row);
}

void tst_ResultsTable::floatsReadBackBitForBit_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("nine digits") << nineDigits << "0.100000024";
    // Widened to double, 0.1f is 0.10000000149..., so formatting that double directly would give
    // more digits than the float needs.
    QTest::newRow("a tenth, not its double") << 0.1f << "0.1";
    QTest::newRow("a third") << 1.0f / 3 << "0.33333334";
    QTest::newRow("just below 1") << std::nextafter(1.0f, 0.0f) << "0.99999994";
    QTest::newRow("small, scientific") << 1e-05f << "1e-05";
    // The value is about 1.4e-45, yet one digit is enough: 1e-45 lies nearer to it than to zero.
    QTest::newRow("smallest denormal") << std::numeric_limits<float>::denorm_min() << "1e-45";
    QTest::newRow("largest") << std::numeric_limits<float>::max() << "3.4028235e+38";
    QTest::newRow("negative") << -0.375f << "-0.375";
}

void tst_ResultsTable::floatsReadBackBitForBit()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(FloatText::shortest(value), text);
    const QByteArray bytes = text.toLatin1();
    float back = 0;
    QVERIFY(std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), back).ec == std::errc());
    QCOMPARE(bitsOf(back), bitsOf(value));
    // The JSON form: a double with the same digits that narrows back.
    QCOMPARE(bitsOf(float(FloatText::asDouble(value))), bitsOf(value));
    QCOMPARE(QString::number(FloatText::asDouble(value), 'g', QLocale::FloatingPointShortest), text);
}

void tst_ResultsTable::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "caught" << "caught";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    // Inner quotes are doubled and the whole field is wrapped in another pair.
    QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
}

void tst_ResultsTable::field()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ResultsTable::field(text), field);
}

// The disk takes half of a row: that half is removed again, the reason is
// the system's, and the next row, once there is room, follows the header.
void tst_ResultsTable::failedRowIsCutBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("results.csv");
    ResultsTable table(fileName);
    QVERIFY(table.open());
    const QByteArray header = readAll(fileName);
    const GameResult game = result(1, GameResult::Outcome::Caught, 57, 61, 3, 1520, 0.527369f, 0.5f, 0.707107f, 0.375f, 42);
    const QByteArray row = ResultsTable::row(game).toUtf8() + "\r\n";

    bool appended = true;
    {
        // The limit counts from the start of the file, hence the header's size. The row has 54
        // bytes with its line end, so 27 fit and the cut falls after "0.527".
        FileSizeLimit limit(header.size() + row.size() / 2);
        QVERIFY(limit.installed);
        appended = table.append(game);
    }
    // Checked after the block, so that a failure is reported with the limit already lifted.
    QVERIFY(!appended);
    QCOMPARE(table.errorString(), "could not write " + fileName + ": File too large");
    QCOMPARE(readAll(fileName), header);

    // The same open table is used again: one failed append must not stop later ones.
    QVERIFY(table.append(game));
    QCOMPARE(readAll(fileName), header + row);
}

void tst_ResultsTable::failuresGiveTheReason_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error");
    // Opening this device succeeds and only writing fails, so open() must push the header out to
    // notice.
    QTest::newRow("full disk") << "/dev/full" << "could not write /dev/full: No space left on device";
    QTest::newRow("no such directory") << "/nonexistent-chase/results.csv"
                                       << "could not write /nonexistent-chase/results.csv: No such file or directory";
}

void tst_ResultsTable::failuresGiveTheReason()
{
    QFETCH(QString, fileName);
    QFETCH(QString, error);
    if (fileName == "/dev/full" && !QFileInfo::exists(fileName))
        QSKIP("no /dev/full on this system");
    ResultsTable table(fileName);
    QVERIFY(!table.open());
    QCOMPARE(table.errorString(), error);
    // A table that failed to open must refuse rows as well.
    QVERIFY(!table.append(GameResult()));
}

// Needs no display: only a QCoreApplication is created.
QTEST_GUILESS_MAIN(tst_ResultsTable)
#include "tst_resultstable.moc"
