/*
 * Draws the interest figures as lines that share two axes. The constructor builds the lines in the
 * order of InterestLines::styles(), and appendGame() and series() use the Line values as indexes
 * into them, so both orders must agree. appendGame() stores the figures, extends the lines and the
 * value range and calls fitAxes(); clear() undoes this but keeps the lines, axes and title.
 */
#include "interestchart.h"

#include "interestlines.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

InterestChart::InterestChart(QWidget *parent)
    : QChartView(parent)
{
    auto *chart = new QChart;
    chart->setTitle(InterestLines::title(QString()));
    chart->legend()->setAlignment(Qt::AlignBottom);

    gameAxis = new QValueAxis;
    gameAxis->setTitleText(InterestLines::gameAxisTitle());
    gameAxis->setLabelFormat(QStringLiteral("%d"));
    gameAxis->setTickType(QValueAxis::TicksDynamic);
    gameAxis->setTickAnchor(0);
    valueAxis = new QValueAxis;
    valueAxis->setTitleText(InterestLines::valueAxisTitle());
    chart->addAxis(gameAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);

    for (const InterestLines::Style &style : InterestLines::styles()) {
        auto *line = new QLineSeries;
        line->setName(style.name);
        QPen pen(style.colour);
        pen.setWidthF(2.0);
        if (style.dashed)
            pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart->addSeries(line);
        // Axes can be attached only once the series and the axes belong to the same chart.
        line->attachAxis(gameAxis);
        line->attachAxis(valueAxis);
        lines << line;
    }

    // The view made a chart of its own, which it lets go of unowned.
    QChart *madeByTheView = QChartView::chart();
    // The old chart is deleted only after the view has let go of it; the new one now belongs to
    // the view.
    setChart(chart);
    delete madeByTheView;
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(400, 250);
    fitAxes();
}

void InterestChart::setRunLabel(const QString &label)
{
    chart()->setTitle(InterestLines::title(label));
}

void InterestChart::appendGame(const Figures &figures)
{
    games << figures;
    // Counted after the append, so the first game lies at 1.
    const double game = games.size();
    const std::array<double, InterestLines::count> values = InterestLines::valuesOf(figures);
    for (int line = Interest; line <= Published; ++line) {
        lines.at(line)->append(game, values[line]);
        // An infinite or NaN figure would spoil the axis range. A value of 1.3 widens it to 0 to
        // 1.3, which then stays until clear().
        if (std::isfinite(values[line])) {
            lowest = std::min(lowest, values[line]);
            highest = std::max(highest, values[line]);
        }
    }
    fitAxes();
}

void InterestChart::clear()
{
    games.clear();
    for (QLineSeries *line : std::as_const(lines))
        line->clear();
    lowest = 0.0;
    highest = 1.0;
    fitAxes();
}

QList<InterestChart::Figures> InterestChart::history() const
{
    return games;
}

QLineSeries *InterestChart::series(Line line) const
{
    // Null for an index outside the list.
    return lines.value(line);
}

void InterestChart::fitAxes()
{
    const qsizetype last = InterestLines::lastGameShown(games.size());
    gameAxis->setRange(1, last);
    gameAxis->setTickInterval(InterestLines::gameTickInterval(last));

    valueAxis->setRange(lowest, highest);
}
