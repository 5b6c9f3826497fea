#include "interestchart.h"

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
    chart->setTitle(tr("Interest over games"));
    chart->legend()->setAlignment(Qt::AlignBottom);

    gameAxis = new QValueAxis;
    gameAxis->setTitleText(tr("Game"));
    gameAxis->setLabelFormat(QStringLiteral("%d"));
    gameAxis->setTickType(QValueAxis::TicksDynamic);
    gameAxis->setTickAnchor(0);
    valueAxis = new QValueAxis;
    valueAxis->setTitleText(tr("Score (0 to 1)"));
    chart->addAxis(gameAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);

    const struct
    {
        QString name;
        QColor colour;
    } styles[] = {
        {tr("Interest"), QColor(0x1f, 0x4e, 0x9c)},
        {tr("Challenge"), QColor(0xd9, 0x6c, 0x06)},
        {tr("Behavior"), QColor(0x2e, 0x8b, 0x3a)},
        {tr("Spatial"), QColor(0x8e, 0x3b, 0xa8)},
        {tr("Published I"), QColor(0xc0, 0x1c, 0x28)},
    };
    for (const auto &style : styles) {
        auto *line = new QLineSeries;
        line->setName(style.name);
        QPen pen(style.colour);
        pen.setWidthF(2.0);
        if (lines.size() == Published)
            pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart->addSeries(line);
        line->attachAxis(gameAxis);
        line->attachAxis(valueAxis);
        lines << line;
    }

    // The view made a chart of its own, which it lets go of unowned.
    QChart *madeByTheView = QChartView::chart();
    setChart(chart);
    delete madeByTheView;
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(400, 250);
    fitAxes();
}

void InterestChart::setRunLabel(const QString &label)
{
    chart()->setTitle(label.isEmpty() ? tr("Interest over games") : tr("Interest over games: %1").arg(label));
}

void InterestChart::appendGame(const Figures &figures)
{
    games << figures;
    const double game = games.size();
    const double values[] = {figures.interest, figures.challenge, figures.behavioral, figures.spatial,
                             figures.published};
    for (int line = Interest; line <= Published; ++line) {
        lines.at(line)->append(game, values[line]);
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
    return lines.value(line);
}

void InterestChart::fitAxes()
{
    // At least two games wide, so that the first point is not on an edge
    // of a range of zero width.
    const qsizetype last = std::max<qsizetype>(2, games.size());
    gameAxis->setRange(1, last);
    // Ticks on whole games, 1, 2 or 5 times a power of ten apart, ten at most.
    double interval = 1;
    for (double decade = 1; last / interval > 10; decade *= 10) {
        for (double step : {1.0, 2.0, 5.0}) {
            interval = step * decade;
            if (last / interval <= 10)
                break;
        }
    }
    gameAxis->setTickInterval(interval);

    valueAxis->setRange(lowest, highest);
}
