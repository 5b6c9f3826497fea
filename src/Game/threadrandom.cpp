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

quint32 ThreadRandom::secondsSinceEpoch()
{
    return quint32(QDateTime::currentDateTime().toSecsSinceEpoch());
}

int ThreadRandom::draw()
{
    return int(generator().bounded(maximum + 1));
}
