#include "interestchart.h"

InterestChart::InterestChart(QWidget *parent)
    : QChartView(parent), lines(new InterestLines)
{
    // The view made a chart of its own, which it lets go of unowned.
    QChart *madeByTheView = QChartView::chart();
    setChart(lines);
    delete madeByTheView;
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(400, 250);
}

void InterestChart::appendGame(const Figures &figures)
{
    lines->appendGame(figures);
}

void InterestChart::clear()
{
    lines->clear();
}

QList<InterestChart::Figures> InterestChart::history() const
{
    return lines->history();
}

QLineSeries *InterestChart::series(Line line) const
{
    return lines->series(line);
}
