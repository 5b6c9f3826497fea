// A chart of the interest figures over the games of a run: the four the
// panel shows (interest, challenge, behavioural and spatial diversity, as
// the game computes them) and the published interest I, one point per
// ended game, game 1 first. The vertical axis spans 0 to 1 and widens when
// a figure goes above 1 (the published S can).
#ifndef INTERESTCHART_H
#define INTERESTCHART_H

#include <QChartView>
#include <QList>

#include "gameinterest.h"

class QLineSeries;
class QValueAxis;

class InterestChart : public QChartView
{
    Q_OBJECT
public:
    // One game's figures, taken when it ended.
    using Figures = GameInterest;

    // The order of the chart's series.
    enum Line { Interest, Challenge, Behavioral, Spatial, Published };

    explicit InterestChart(QWidget *parent = nullptr);

    // The chart's title names the run: "Interest over games: LABEL".
    void setRunLabel(const QString &label);

    // Adds the next game's point to every line.
    void appendGame(const Figures &figures);
    void clear();

    QList<Figures> history() const;
    QLineSeries *series(Line line) const;

private:
    void fitAxes();

    QList<Figures> games;
    QList<QLineSeries *> lines;
    QValueAxis *gameAxis = nullptr;
    QValueAxis *valueAxis = nullptr;
    // The vertical axis's range: 0 to 1, widened to every figure shown.
    double lowest = 0.0;
    double highest = 1.0;
};

#endif
