// What a run started with options keeps of its games: results.csv, written
// through as each game ends, the progress line on standard error, and
// summary.json at the end. It also ends the run once the --games bound is
// reached, as closing the window does.
//
// A row or a screenshot that cannot be written gets one line on standard
// error (also with --quiet) and the run's exit code becomes 1; later ones
// are still tried. So do log.txt's lines still held back by a full disk
// when the run ends.
#ifndef BATCHRUN_H
#define BATCHRUN_H

#include <QElapsedTimer>
#include <QFile>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "checkeddocument.h"
#include "gameresult.h"
#include "gameinterest.h"
#include "progressline.h"
#include "resultstable.h"
#include "runoptions.h"
#include "runsummary.h"
#include "visitstable.h"
#include "weightstable.h"

class Game;
class GameTrace;
class btBrain;
class Scenario;

class BatchRun : public QObject
{
    Q_OBJECT
public:
    // The document as the run read it, once, at start: its bytes (hashed
    // into summary.json), what the scene plays (the brain the check read,
    // none for an empty document) and, for a batch run, its warnings in
    // "FILE:LINE: warning: message" form.
    struct Document
    {
        QByteArray bytes;
        CheckedDocument checked;
        QStringList warnings;
    };

    // The checks of a run with options that need the document, before the
    // application object exists and before anything is written: the
    // document is read (into document), every --param must name a node and
    // a parameter of it, a batch run (--games) must read the document
    // without errors, and the output directory is made and taken for this
    // run (OutputFolder::claim()). A batch run's
    // problems are those --check finds, written to standard error in its
    // form; warnings do not stop it. 0 when the run may go on; otherwise
    // the lines have been written to standard error and the exit code is
    // returned: 2 for bad input, 1 for a document with errors.
    static int check(const RunOptions &options, Document *document);
    // The learned state of --load-learning must fit brain's trees (2 and
    // the line naming what does not fit when it does not); a --param whose
    // weights a learning node recomputes gets a warning line.
    static int checkLearning(const RunOptions &options, btBrain *brain);
    // Every tree chosen with --tree must be in the document (2 and a line
    // naming it when it is not).
    static int checkFigureTrees(const RunOptions &options, btBrain *brain);

    // arguments: the command line as given; document: what check() read.
    BatchRun(const RunOptions &options, const QStringList &arguments, const Document &document,
             QObject *parent = nullptr);
    ~BatchRun() override;

    // Creates results.csv and weights.csv with their header rows; false,
    // with errorString(),
    // when it cannot.
    bool open();
    QString errorString() const;

    // From now on every game that game ends is recorded; endRun is called
    // once the --games bound is reached (it stops the game and ends the
    // event loop, as closing the window does).
    void attach(Game *game, std::function<void()> endRun);

    // Draws --plots' pictures into directory: false, with the reason, when
    // a file could not be written. The views draw them; a run without
    // one writes no plots.
    // label: the run's parameters, document and seed, for the titles.
    using PlotWriter = std::function<bool(const QString &directory, const QList<GameInterest> &games,
                                          Scenario *visits, const QString &label,
                                          const MazeLayout &maze, QString *problem)>;
    void setPlotWriter(PlotWriter writer);

    // Writes summary.json (with the published interest over every game),
    // with --plots interest.png and visits.png (the guard's entries summed
    // over the run), and the progress line's final line. Call once, after
    // the event loop has returned, while the scene still exists.
    void finish();

    // 0, or 1 once a row or the summary could not be written.
    int exitCode() const;

private:
    void record(const GameResult &result);
    void reportError(const QString &line);
    void saveLearning();
    // The engine, pace, build and cores into the summary; the load now.
    void recordConditions();

    RunOptions options;
    ResultsTable table;
    WeightsTable weights;
    VisitsTable visits;
    RunSummary summary;
    QFile errorOutput;
    std::unique_ptr<ProgressLine> progress;
    // With --trace only.
    GameTrace *trace = nullptr;
    QPointer<Game> game;
    std::function<void()> endRun;
    PlotWriter plotWriter;
    QElapsedTimer wallClock;
    QJsonValue loadAtStart;
    int recorded = 0;
    int failures = 0;
    bool finished = false;
    bool terminal = false;
};

#endif
