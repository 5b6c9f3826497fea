// Single-precision figures written so that they read back exactly: the
// fewest decimal digits that parse (as a float) to the same bits. Printing
// the float widened to a double would show the widening's noise instead
// (0.1f as 0.10000000149011612).
#ifndef FLOATTEXT_H
#define FLOATTEXT_H

#include <QString>

namespace FloatText {

// Fixed or scientific notation, whichever is shorter: "0.5", "1e-05",
// "123456792", "nan", "inf".
QString shortest(float value);

// The double nearest to shortest(value), for JSON: it prints as the same
// digits, and converting it back to float gives value again.
double asDouble(float value);

} // namespace FloatText

#endif
