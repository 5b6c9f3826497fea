// Student's t distribution with any positive number of degrees of freedom:
// the distribution function through the regularized incomplete beta
// function, and its inverse (the quantile) by bisection, for confidence
// intervals of a mean over a few hundred games.
#ifndef STUDENTT_H
#define STUDENTT_H

namespace StudentT {

// P(T <= t); NaN unless degreesOfFreedom > 0.
double cdf(double t, double degreesOfFreedom);

// The t with cdf(t) = p, to about 1e-12 relative; quantile(0.975, n - 1) is
// the factor of a 95% interval. NaN unless 0 < p < 1 and
// degreesOfFreedom > 0.
double quantile(double p, double degreesOfFreedom);

// I_x(a, b), for a, b > 0 and x in [0, 1].
double regularizedIncompleteBeta(double a, double b, double x);

} // namespace StudentT

#endif
