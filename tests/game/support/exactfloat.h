// Exact comparison of single-precision figures for the tests. QCOMPARE on
// floats is fuzzy (it accepts a relative difference of about 1e-5), which
// cannot tell one rounding from another; the game log prints what the
// measures compute, so a figure that differs in the last place is a
// different figure. -0 and 0 differ here too.
#ifndef EXACTFLOAT_H
#define EXACTFLOAT_H

#include <QString>
#include <cstdio>
#include <cstring>

inline bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline QString floatText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (%a)", double(value), double(value));
    return QString::fromLatin1(text);
}

#define COMPARE_EXACT(actual, expected)                                                        \
    do {                                                                                       \
        const float actual_ = (actual), expected_ = (expected);                                \
        QVERIFY2(sameFloat(actual_, expected_),                                                \
                 qPrintable(QStringLiteral("%1 is %2, expected %3")                            \
                                .arg(QStringLiteral(#actual), floatText(actual_), floatText(expected_)))); \
    } while (false)

#endif
