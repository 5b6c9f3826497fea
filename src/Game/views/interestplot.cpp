/*
 * Paints the interest figures of a run into an image with a bare painter. draw() first finds the
 * value range and the plot's rectangle and puts both in an Axes, which turns a game and a figure
 * into a pixel position for the helpers that draw grid, labels and lines. The order matters: the
 * grid goes down before the lines so that they lie on top of it, and clipping is on only while the
 * lines are drawn. The helpers share one painter and leave their font, pen and brush set, so each
 * sets what it needs.
 */
#include "interestplot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "interestlines.h"

namespace {

constexpr int titleHeight = 56;
constexpr int legendHeight = 36;
// Room for the game labels and the axis title below the plot, the value
// labels and the axis title left of it.
constexpr int belowPlot = 52;
constexpr int leftOfPlot = 86;
constexpr int rightOfPlot = 28;
// Both ends count as ticks, so five ticks make four steps: 0, 0.25, 0.5, 0.75 and 1 on the default
// range.
constexpr int valueTicks = 5;
const QColor gridColour(0xdd, 0xdd, 0xdd);
const QColor axisColour(0x55, 0x55, 0x55);

// The vertical axis's range: 0 to 1, widened to every finite figure.
QPair<double, double> valueRange(const QList<GameInterest> &games)
{
    // Starting from 0 and 1 keeps the range at least 1 wide, even with no games, so Axes::at()
    // never divides by zero. Figures of 0.4 and 1.3 give 0 to 1.3. An infinite figure let through
    // here would stretch the range to infinity and spoil every position.
    double lowest = 0.0;
    double highest = 1.0;
    for (const GameInterest &figures : games) {
        for (double value : InterestLines::valuesOf(figures)) {
            if (std::isfinite(value)) {
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
    }
    return {lowest, highest};
}

// Where games and figures land in the plot's rectangle.
struct Axes
{
    QRectF plot;
    qsizetype lastGame = 2;
    double lowest = 0.0;
    double highest = 1.0;

    // Game 1 lands on the left edge and lastGame on the right: with lastGame 5, game 3 is (3 - 1)
    // / 4, half way across. lastGame must be above 1, which lastGameShown() ensures. y is measured
    // up from the bottom because image rows count downwards.
    QPointF at(double game, double value) const
    {
        const double x = plot.left() + (game - 1) / double(lastGame - 1) * plot.width();
        const double y = plot.bottom() - (value - lowest) / (highest - lowest) * plot.height();
        return {x, y};
    }
};

// Works on its own copy of the font. Sizes are in pixels, like the fixed margins above, so the
// text keeps fitting them whatever the image's resolution in dots per inch.
QFont sized(QFont font, int pixels, bool bold = false)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void drawTitle(QPainter *painter, QSize size, const QString &label)
{
    painter->setFont(sized(painter->font(), 17, true));
    painter->setPen(Qt::black);
    painter->drawText(QRectF(16, 4, size.width() - 32, titleHeight - 4), Qt::AlignCenter | Qt::TextWordWrap,
                      InterestLines::title(label));
}

void drawValueAxis(QPainter *painter, const Axes &axes)
{
    painter->setFont(sized(painter->font(), 13));
    for (int i = 0; i < valueTicks; ++i) {
        // The product is already a double when it is divided, so the step is not cut to a whole
        // number.
        const double value = axes.lowest + (axes.highest - axes.lowest) * i / (valueTicks - 1);
        const double y = axes.at(1, value).y();
        painter->setPen(gridColour);
        painter->drawLine(QPointF(axes.plot.left(), y), QPointF(axes.plot.right(), y));
        painter->setPen(Qt::black);
        // The box ends 6 pixels left of the plot and is centred on the grid line's height.
        painter->drawText(QRectF(axes.plot.left() - 56, y - 9, 50, 18), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(value, 'f', 2));
    }
    // The axis title is drawn turned to read upwards: the origin moves to the middle of the plot's
    // left side, and the box is as wide as the plot is high. Without the restore, all later
    // drawing would be turned too.
    painter->save();
    painter->translate(18, axes.plot.center().y());
    painter->rotate(-90);
    painter->drawText(QRectF(-axes.plot.height() / 2, -10, axes.plot.height(), 20), Qt::AlignCenter,
                      InterestLines::valueAxisTitle());
    painter->restore();
}

void drawGameAxis(QPainter *painter, const Axes &axes)
{
    const double interval = InterestLines::gameTickInterval(axes.lastGame);
    painter->setFont(sized(painter->font(), 13));
    // Starts at the first multiple of the interval that is 1 or more, as there is no game 0: an
    // interval of 5 gives ceil(0.2) * 5 = 5, then 10, 15 and so on, while an interval of 1 starts
    // at game 1.
    for (double game = std::ceil(1 / interval) * interval; game <= axes.lastGame; game += interval) {
        const double x = axes.at(game, axes.lowest).x();
        painter->setPen(gridColour);
        painter->drawLine(QPointF(x, axes.plot.top()), QPointF(x, axes.plot.bottom()));
        painter->setPen(Qt::black);
        painter->drawText(QRectF(x - 30, axes.plot.bottom() + 4, 60, 18), Qt::AlignHCenter | Qt::AlignTop,
                          QString::number(qint64(game)));
    }
    painter->drawText(QRectF(axes.plot.left(), axes.plot.bottom() + 26, axes.plot.width(), 20), Qt::AlignCenter,
                      InterestLines::gameAxisTitle());
    // The frame comes after the grid so that it covers the ends of the grid lines.
    painter->setPen(QPen(axisColour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(axes.plot);
}

// Shared by the plot and the legend, so a legend sample has its line's colour, width and dash.
QPen linePen(const InterestLines::Style &style)
{
    QPen pen(style.colour, 2.0);
    if (style.dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

// One line over the games; a figure that is not finite breaks it, and a
// point with no neighbour is drawn as a dot.
void drawLine(QPainter *painter, const Axes &axes, const QList<GameInterest> &games, int line,
              const InterestLines::Style &style)
{
    QPainterPath path;
    bool drawing = false;
    for (qsizetype game = 0; game < games.size(); ++game) {
        const double value = InterestLines::valuesOf(games.at(game))[line];
        if (!std::isfinite(value)) {
            // The next finite figure then starts a new piece of the path with moveTo(), so nothing
            // is drawn across the gap.
            drawing = false;
            continue;
        }
        const QPointF point = axes.at(double(game + 1), value);
        // For the figures 0.4, NaN, 0.5, 0.6, game 1 is alone and becomes a dot, while games 3 and
        // 4 are joined. The size test comes first, so the last game never reads past the list.
        const bool alone = !drawing
            && (game + 1 == games.size() || !std::isfinite(InterestLines::valuesOf(games.at(game + 1))[line]));
        // A moveTo() with no line after it paints nothing, so a lone point needs a shape of its
        // own.
        if (alone)
            path.addEllipse(point, 2.5, 2.5);
        drawing ? path.lineTo(point) : path.moveTo(point);
        drawing = true;
    }
    painter->setPen(linePen(style));
    // With a brush set, drawPath() would also fill the area under the open line.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

// The lines' names in a row, centred under the plot.
void drawLegend(QPainter *painter, QSize size, const QList<InterestLines::Style> &styles)
{
    painter->setFont(sized(painter->font(), 13));
    // Measured after the font is set, so that the widths belong to the text as drawn.
    const QFontMetricsF metrics(painter->font());
    constexpr double sample = 28;
    constexpr double gap = 22;
    double width = 0;
    for (const InterestLines::Style &style : styles)
        width += sample + 6 + metrics.horizontalAdvance(style.name) + gap;
    // The last entry's gap is taken off before centring. Two names 50 pixels wide take 2 * (28 + 6
    // + 50 + 22) = 212, less 22 is 190, so in an image 800 wide the row starts at 305.
    double x = (size.width() - (width - gap)) / 2;
    const double y = size.height() - legendHeight / 2.0;
    for (const InterestLines::Style &style : styles) {
        painter->setPen(linePen(style));
        painter->drawLine(QPointF(x, y), QPointF(x + sample, y));
        x += sample + 6;
        painter->setPen(Qt::black);
        const double text = metrics.horizontalAdvance(style.name);
        painter->drawText(QRectF(x, y - 10, text + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, style.name);
        x += text + gap;
    }
}

} // namespace

QImage InterestPlot::draw(const QList<GameInterest> &games, const QString &label, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const auto [lowest, highest] = valueRange(games);
    // What the title, labels and legend leave over: an 800 by 480 image gives a plot 686 wide and
    // 328 high, starting at (86, 64).
    const QRectF plot(leftOfPlot, titleHeight + 8, size.width() - leftOfPlot - rightOfPlot,
                      size.height() - titleHeight - 8 - belowPlot - legendHeight);
    const Axes axes{plot, InterestLines::lastGameShown(games.size()), lowest, highest};
    drawTitle(&painter, size, label);
    drawValueAxis(&painter, axes);
    drawGameAxis(&painter, axes);
    const QList<InterestLines::Style> styles = InterestLines::styles();
    // Three pixels of slack keep a line that runs along 0 or 1 at its full width. The legend lies
    // outside this area, so clipping must end before it is drawn.
    painter.setClipRect(plot.adjusted(-3, -3, 3, 3));
    for (int line = 0; line < InterestLines::count; ++line)
        drawLine(&painter, axes, games, line, styles.at(line));
    painter.setClipping(false);
    drawLegend(&painter, size, styles);
    painter.end();
    return image;
}
