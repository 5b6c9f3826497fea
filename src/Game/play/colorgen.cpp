/*
 * Advances the hue before each colour: from hue 0 with step 30, the first colour handed out has
 * hue 30.
 */
#include "colorgen.h"

ColorGen::ColorGen(int hue, int sat, int step)
    : sat(sat), hue(hue), step(step), satorig(sat), hueorig(hue)
{
}

QColor ColorGen::nextColor()
{
    if (hue > 254) {
        sat = sat + step;
        if (sat > 254)
            sat = 0;
        hue = 0;
    }
    hue = hue + step;
    return QColor::fromHsv(hue, sat, 255, 255);
}

void ColorGen::reset()
{
    hue = hueorig;
    sat = satorig;
}
