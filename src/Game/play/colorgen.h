// Hands out the guards' colours: full-value HSV colours whose hue advances
// by a fixed step, the saturation moving on each time the hue wraps.
#ifndef COLORGEN_H
#define COLORGEN_H

#include <QColor>

class ColorGen
{
public:
    ColorGen(int hue, int sat, int step);

    QColor nextColor();
    void reset();

    int sat;
    int hue;
    int step;
    int satorig;
    int hueorig;
};

#endif
