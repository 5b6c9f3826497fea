#include "studentt.h"

#include <cmath>
#include <limits>

namespace StudentT {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of I_x(a, b), evaluated by the modified Lentz
// method. It converges fast for x < (a + 1) / (a + b + 2); the caller uses
// the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) for the rest. The number of
// terms needed grows with the square root of the larger parameter, hence
// the generous bound.
double continuedFraction(double a, double b, double x)
{
    constexpr int maximumTerms = 100000;
    constexpr double epsilon = 1e-16;
    constexpr double tiny = 1e-300;
    auto guarded = [](double value) { return std::fabs(value) < tiny ? tiny : value; };

    double c = 1.0;
    double d = 1.0 / guarded(1.0 - (a + b) * x / (a + 1.0));
    double fraction = d;
    for (int m = 1; m <= maximumTerms; ++m) {
        const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1.0 / guarded(1.0 + even * d);
        c = guarded(1.0 + even / c);
        fraction *= d * c;
        const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1.0 / guarded(1.0 + odd * d);
        c = guarded(1.0 + odd / c);
        const double step = d * c;
        fraction *= step;
        if (std::fabs(step - 1.0) < epsilon)
            break;
    }
    return fraction;
}

} // namespace

double regularizedIncompleteBeta(double a, double b, double x)
{
    if (!(a > 0) || !(b > 0) || !(x >= 0 && x <= 1))
        return notANumber;
    if (x == 0 || x == 1)
        return x;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2))
        return front * continuedFraction(a, b, x) / a;
    return 1.0 - front * continuedFraction(b, a, 1.0 - x) / b;
}

double cdf(double t, double degreesOfFreedom)
{
    if (!(degreesOfFreedom > 0) || std::isnan(t))
        return notANumber;
    if (std::isinf(t))
        return t > 0 ? 1.0 : 0.0;
    const double v = degreesOfFreedom;
    // P(|T| > |t|) / 2, the mass of one tail.
    const double tail = 0.5 * regularizedIncompleteBeta(v / 2, 0.5, v / (v + t * t));
    return t > 0 ? 1.0 - tail : tail;
}

double quantile(double p, double degreesOfFreedom)
{
    if (!(p > 0 && p < 1) || !(degreesOfFreedom > 0))
        return notANumber;
    if (p < 0.5)
        return -quantile(1.0 - p, degreesOfFreedom);
    if (p == 0.5)
        return 0.0;
    // Bracket the answer, then halve the bracket until it is as narrow as
    // doubles allow; cdf rises strictly, so the bisection cannot go wrong.
    double low = 0.0;
    double high = 1.0;
    while (cdf(high, degreesOfFreedom) < p && high < 1e300) {
        low = high;
        high *= 2;
    }
    for (int halving = 0; halving < 2000; ++halving) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high)
            break;
        (cdf(middle, degreesOfFreedom) < p ? low : high) = middle;
    }
    return low + (high - low) / 2;
}

} // namespace StudentT
