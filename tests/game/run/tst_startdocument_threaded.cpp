// The document a run starts from, replaced while the run starts: what the
// run checks, hashes and plays is one version. Another version must never
// show up as a hash that does not match the trees that ran, nor as a
// --param checked on one version and then lost on the other.
#include <QtTest>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <utility>

#include "chaseprocess.h"

class tst_StartDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentReplacedDuringStartUp();

private:
    QJsonObject summaryOf(ChaseProcess &chase);
    QJsonValue strategyWeights(const QJsonObject &summary);

    // The shipped document, and a version in which neither the node the
    // --param names nor the selector the summary reports exists.
    QByteArray original;
    QByteArray renamed;
};

namespace {

const QStringList runArguments{"--headless", "--quiet", "--lockstep", "--seed", "1", "--games", "1",
                               "--speed", "max", "--max-steps", "60", "--no-screenshots",
                               "--param", "learn the hunt.alpha=0", "--out", "run"};

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

void tst_StartDocument::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
    original = shippedDocument();
    QVERIFY(original.contains("name=\"learn the hunt\"") && original.contains("name=\"strategy\""));
    renamed = original;
    renamed.replace("name=\"learn the hunt\"", "name=\"learn\"").replace("name=\"strategy\"", "name=\"plan\"");
}

QJsonObject tst_StartDocument::summaryOf(ChaseProcess &chase)
{
    return QJsonDocument::fromJson(chase.read(QStringLiteral("run/summary.json"))).object();
}

QJsonValue tst_StartDocument::strategyWeights(const QJsonObject &summary)
{
    for (const QJsonValue &selector : summary.value("selector_weights").toArray()) {
        if (selector.toObject().value("node").toString() == QLatin1String("strategy"))
            return selector.toObject().value("weights");
    }
    return QJsonValue();
}

void tst_StartDocument::documentReplacedDuringStartUp()
{
    // The games the original with the --param gives, undisturbed.
    QJsonValue expectedWeights;
    {
        ChaseProcess chase(original);
        QVERIFY(chase.run(runArguments, 60000));
        QCOMPARE(chase.exitCode(), 0);
        expectedWeights = strategyWeights(summaryOf(chase));
        QVERIFY(expectedWeights.isArray());
    }

    int played = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        ChaseProcess chase(original);
        for (const auto &[name, bytes] : {std::pair{"original.xml", original}, std::pair{"renamed.xml", renamed}}) {
            QFile file(chase.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        // Swaps the two versions in place, each replacement atomic, until the
        // run has ended: a process of its own, so that the test starts no
        // thread beside the ones that start the program.
        QProcess swapper;
        swapper.setWorkingDirectory(chase.directory());
        swapper.start("bash", {"-c", "while :; do cp renamed.xml .swap && mv -f .swap test.osbt.xml; "
                                     "cp original.xml .swap && mv -f .swap test.osbt.xml; done"});
        QVERIFY(swapper.waitForStarted(10000));
        const bool ended = chase.run(runArguments, 60000);
        swapper.kill();
        QVERIFY(swapper.waitForFinished(10000));
        QVERIFY2(ended, chase.errorTail().constData());
        if (chase.exitCode() == 2) {
            // The version read lacks the --param's node: refused, nothing played.
            QVERIFY2(chase.standardError().contains("--param \"learn the hunt.alpha=0\""), chase.errorTail().constData());
            QVERIFY(!QFile::exists(chase.filePath(QStringLiteral("run/summary.json"))));
            continue;
        }
        QCOMPARE(chase.exitCode(), 0);
        ++played;
        const QJsonObject summary = summaryOf(chase);
        // The trees that ran are the original's, with the --param: so is the hash.
        QCOMPARE(summary.value("document").toObject().value("sha256").toString(), sha256(original));
        QCOMPARE(strategyWeights(summary), expectedWeights);
    }
    if (played == 0)
        QSKIP("every start read the renamed version; nothing to compare");
}

QTEST_MAIN(tst_StartDocument)
#include "tst_startdocument_threaded.moc"
