#include "threadrandom.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

QRandomGenerator &generator()
{
    thread_local QRandomGenerator threadGenerator(1);
    return threadGenerator;
}

} // namespace

void ThreadRandom::seed(quint32 seed)
{
    generator().seed(seed);
}

// Straight from the clock in UTC: going through local time would touch the
// C library's time-zone state, which tree threads seeding at once race on.
quint32 ThreadRandom::secondsSinceEpoch()
{
    return quint32(QDateTime::currentSecsSinceEpoch());
}

int ThreadRandom::draw()
{
    return int(generator().bounded(maximum + 1));
}
