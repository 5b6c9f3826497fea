/*
 * Checks the quantile of Student's t distribution against closed forms, tabled values and the
 * near-normal limit, then feeds each result back through the distribution function to recover the
 * probability. Arguments outside the domain must give NaN. Qt Test runs each data function before
 * its test and calls the test once per row, so a new case needs only a new row.
 */
#include <QtTest>

#include <cmath>

#include "studentt.h"

class tst_StudentT : public QObject
{
    Q_OBJECT
private slots:
    void quantile_data();
    void quantile();
    void invalidArguments_data();
    void invalidArguments();
};

void tst_StudentT::quantile_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("tolerance");
    const double pi = std::acos(-1.0);
    // One and two degrees of freedom have closed forms.
    QTest::newRow("0.975, 1 (12.7062)") << 0.975 << 1.0 << std::tan(pi * 0.475) << 1e-9;
    // With two degrees of freedom t = (2p - 1) / sqrt(2p(1 - p)), here 0.95 / sqrt(0.04875), about
    // 4.3027.
    QTest::newRow("0.975, 2 (4.3027)") << 0.975 << 2.0 << 0.95 / std::sqrt(2 * 0.975 * 0.025) << 1e-9;
    // Far in the tail t is about 3183, so the tolerance of 1e-9 allows an error of about 3e-6.
    QTest::newRow("0.9999, 1") << 0.9999 << 1.0 << std::tan(pi * 0.4999) << 1e-9;
    // Tabled values, to their last digit.
    QTest::newRow("0.975, 3") << 0.975 << 3.0 << 3.182446305284263 << 1e-9;
    QTest::newRow("0.975, 10 (2.2281)") << 0.975 << 10.0 << 2.228138851964938 << 1e-9;
    QTest::newRow("0.975, 30 (2.0423)") << 0.975 << 30.0 << 2.042272456301238 << 1e-9;
    QTest::newRow("0.975, 1000 (1.9623)") << 0.975 << 1000.0 << 1.962339080826415 << 1e-9;
    QTest::newRow("0.995, 5") << 0.995 << 5.0 << 4.032142983557536 << 1e-9;
    QTest::newRow("lower tail by symmetry") << 0.025 << 10.0 << -2.228138851964938 << 1e-9;
    // A tolerance of zero demands exactly 0 at the median.
    QTest::newRow("median") << 0.5 << 7.0 << 0.0 << 0.0;
    // Towards the normal distribution's 1.959964.
    QTest::newRow("0.975, a million") << 0.975 << 1e6 << 1.959966 << 1e-6;
}

void tst_StudentT::quantile()
{
    QFETCH(double, p);
    QFETCH(double, degrees);
    QFETCH(double, t);
    QFETCH(double, tolerance);
    const double found = StudentT::quantile(p, degrees);
    // The tolerance is relative where t exceeds 1 in size and absolute below that, so it does not
    // shrink to nothing near the median.
    QVERIFY2(std::fabs(found - t) <= tolerance * std::max(1.0, std::fabs(t)),
             qPrintable(QString("t(%1, %2) = %3, expected %4").arg(p).arg(degrees).arg(found, 0, 'g', 17).arg(t, 0, 'g', 17)));
    QVERIFY(std::fabs(StudentT::cdf(found, degrees) - p) < 1e-12);
}

void tst_StudentT::invalidArguments_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("degrees");
    // Both ends are excluded, since the quantile there would be infinite.
    QTest::newRow("p 0") << 0.0 << 5.0;
    QTest::newRow("p 1") << 1.0 << 5.0;
    QTest::newRow("p NaN") << std::nan("") << 5.0;
    QTest::newRow("no degrees of freedom") << 0.975 << 0.0;
    QTest::newRow("negative degrees of freedom") << 0.975 << -1.0;
}

void tst_StudentT::invalidArguments()
{
    QFETCH(double, p);
    QFETCH(double, degrees);
    // NaN compares unequal even to itself, so the result needs isnan rather than a comparison.
    QVERIFY(std::isnan(StudentT::quantile(p, degrees)));
}

QTEST_GUILESS_MAIN(tst_StudentT)
#include "tst_studentt.moc"
