// The window's view of the interest chart (InterestLines): the chart's
// lines and points, shown in a widget of their own.
#ifndef INTERESTCHART_H
#define INTERESTCHART_H

#include <QChartView>
#include <QList>

#include "interestlines.h"

class InterestChart : public QChartView
{
    Q_OBJECT
public:
    using Figures = InterestLines::Figures;
    using Line = InterestLines::Line;
    static constexpr Line Interest = InterestLines::Interest;
    static constexpr Line Challenge = InterestLines::Challenge;
    static constexpr Line Behavioral = InterestLines::Behavioral;
    static constexpr Line Spatial = InterestLines::Spatial;
    static constexpr Line Published = InterestLines::Published;

    explicit InterestChart(QWidget *parent = nullptr);

    // Adds the next game's point to every line.
    void appendGame(const Figures &figures);
    void clear();

    QList<Figures> history() const;
    QLineSeries *series(Line line) const;

private:
    InterestLines *lines = nullptr;
};

#endif
