// What every colour on the maze means: walls, floor (darkened by the
// guards' entries since the program started), goals, the player (and its
// colour while a guard is near), each guard, the dotted outline of the
// nearest figure and the visits heat map's scale. The swatches are drawn
// from the scene's own cells and figures, so they show what the board
// shows.
#ifndef BOARDLEGEND_H
#define BOARDLEGEND_H

#include <QColor>
#include <QList>
#include <QWidget>

class Game;
class QGridLayout;

class BoardLegend : public QWidget
{
    Q_OBJECT
public:
    explicit BoardLegend(QWidget *parent = nullptr);

    // One entry: the colour it explains, its text and the longer
    // explanation of its tool tip.
    struct Entry
    {
        QColor colour;
        QString text;
        QString explanation;
    };

    // Rebuilds the entries for game's board and figures.
    void describe(Game *game);
    QList<Entry> entries() const;

    // The floor's colour after count entries of a guard.
    static QColor floorAfter(int count);

private:
    void clearEntries();
    void addEntry(const QPixmap &swatch, const QColor &colour, const QString &text, const QString &more);
    void addBoardEntries(Game *game);
    void addFigureEntries(Game *game);
    void addHeatScale();

    QGridLayout *grid = nullptr;
    QList<Entry> shown;
};

#endif
