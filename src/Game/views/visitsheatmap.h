// A heat map of the guard's cell entries in one scenario record, laid over
// the maze: each cell the guard entered is tinted from pale to dark teal
// (few entries to the record's most-entered cell); cells it did not
// enter are left as they are. It reads the record whenever it paints, so
// showing the current record live only needs refresh() after each entry
// (connect the guard's enteredNewCell(int,int) to it). Its z value puts it
// above the cells and below the figures; it takes no mouse buttons, so the
// figures can still be dragged and selected through it. Show and hide it as
// any item (setVisible).
#ifndef VISITSHEATMAP_H
#define VISITSHEATMAP_H

#include <QGraphicsObject>
#include <QPointer>

#include "mazelayout.h"
#include "scenario.h"

class VisitsHeatMap : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit VisitsHeatMap(QGraphicsItem *parent = nullptr);

    // nullptr draws nothing but the maze (when drawn).
    void setRecord(Scenario *record);
    Scenario *record() const;

    // Also draws the maze's walls, floor and goals underneath, for a picture
    // of the map on its own (there are no cells to lie over then).
    void setDrawsMaze(bool draws);
    // The maze drawn underneath; the standard one until set.
    void setMaze(const MazeLayout &layout);

    // The tint of a cell entered count times when the most-entered cell
    // was entered maximum times; transparent for a count of 0.
    static QColor colourFor(int count, int maximum);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void refresh();

private:
    QPointer<Scenario> current;
    bool drawsMaze = false;
    MazeLayout maze;
};

#endif
