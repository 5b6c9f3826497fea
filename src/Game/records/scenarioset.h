// Every Scenario of the run, oldest first, scored for interest: the
// challenge level (average against longest kill time), the behavioural
// diversity (spread of the kill times against the largest spread their
// range allows) and the spatial diversity (mean visit entropy), combined by
// three weights. The measures are computed in single precision the way the
// game log prints it, with the same additions in the same order as a walk
// over every record; the records before the newest are folded into running
// figures once each, so that a measure's cost does not grow with the
// records (but for the standard deviation, whose mean moves with every
// record: one pass over the kill times). A folded record that changes
// again is noticed, and the figures are rebuilt. The set keeps pointers to
// the records and never deletes the ones it is given.
#ifndef SCENARIOSET_H
#define SCENARIOSET_H

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "scenario.h"

class ScenarioSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float wchallenge READ wchallenge WRITE setWChallenge DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(float wbehavior READ wbehavior WRITE setWBehavior DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(float wspatial READ wspatial WRITE setWSpatial DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QList<Scenario *> scenarioList READ scenarioList DESIGNABLE true SCRIPTABLE true STORED true)
public:
    ScenarioSet();

    void addScenario(Scenario *scenario);
    QList<Scenario *> scenarioList() const;

    float wchallenge() const;
    void setWChallenge(float weight);
    float wbehavior() const;
    void setWBehavior(float weight);
    float wspatial() const;
    void setWSpatial(float weight);

    // A text file: the first line holds the three weights (challenge,
    // behaviour, spatial) separated by ";", each in the shortest form that
    // reads back as the same float (-0 included); then one line per record,
    // its visit counts column by column joined by ":" as in the game log.
    // A record's kill time and visits are the sum of its counts. What save()
    // writes, load() reads back bit for bit.
    // save() is false, and writes nothing, when a weight is not finite (NaN
    // or infinite: no figure of such a set can be compared) or the file
    // cannot be written. load() replaces the weights and the records with
    // the file's (loaded records are children of the set; the replaced ones
    // are left to their owner) and is false, leaving the set unchanged, when
    // the file cannot be read or is not in this form: a weight that is not
    // a finite float, a count that is negative, or a record whose counts sum
    // beyond the range of int. Loading takes time in proportion to the
    // file's size, whatever the counts.
    bool save(QString fileName);
    bool load(QString fileName);

    // Weighted mean of challenge, behavioural and spatial diversity. Writes
    // five debug lines: the two of calculateBehavioralDiversity(), then
    // "Challenge Level: ", "Behavioral Diversity: ", "Spatial Diversity: ".
    float calculateInterest();
    // 1 - average / longest kill time; 0 when no record has a kill time.
    float calculateChallengeLevel();
    // Standard deviation over maximum deviation, 0 when the latter is 0.
    // Writes "Behavior Standard Deviation: " and "Behavior Max Deviation: ".
    float calculateBehavioralDiversity();
    // Mean of the records' spatial diversities; 0 for an empty set.
    float calculateSpatialDiversity();
    float calcAverageKillTime();
    // (longest - shortest) / 2 * sqrt(n / (n - 1)); 0 below two records.
    float calcMaximumDeviation();
    // Population standard deviation of the kill times; 0 for an empty set.
    float calcStandardDeviation();
    // Both are 0 for an empty set.
    int findMaxKillTime();
    int findMinKillTime();

private:
    // The running figures are built again at the next measure.
    void recordChanged();
    // Folds every record but the newest into the running figures, each once.
    void foldClosedRecords();
    int newestKillTime() const;

    // Over the records before the newest, in list order.
    struct Folded
    {
        qsizetype count = 0;
        qint64 steps = 0;
        int longest = 0;
        int shortest = 0;
        float diversity = 0.0f;
        QList<int> killTimes;
    };
    // calcStandardDeviation() as last computed, for the records it saw.
    struct Deviation
    {
        qsizetype records = -1;
        int newestKillTime = 0;
        float value = 0.0f;
    };

    QList<Scenario *> scenarios;
    Folded folded;
    // Raised by a folded record that changes again.
    std::shared_ptr<bool> foldStale = std::make_shared<bool>(false);
    Deviation deviation;
    // Part of the set's declared state; no measure reads or writes them.
    [[maybe_unused]] float average_kill_time = 0.0f;
    [[maybe_unused]] int max_kill_time = 0;
    [[maybe_unused]] float p1 = 0.0f;
    [[maybe_unused]] float p2 = 0.0f;
    [[maybe_unused]] float p3 = 0.0f;
    float wt;
    float ws;
    float we;
};

#endif
