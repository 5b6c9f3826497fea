#include "floattext.h"

#include <charconv>

namespace FloatText {

QString shortest(float value)
{
    // std::to_chars without a precision gives the shortest form that
    // round-trips; 64 characters hold any float.
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(result.ptr - text));
}

double asDouble(float value)
{
    // from_chars, unlike strtod, ignores the locale the application sets.
    const QByteArray text = shortest(value).toLatin1();
    double result = double(value);
    std::from_chars(text.constData(), text.constData() + text.size(), result);
    return result;
}

} // namespace FloatText
