// The run's weights.csv, beside results.csv: after every ended game, one
// row per child of every probabilistic selector with the weight it is
// drawn by (columns game, tree, node, child, weight; child is the child's
// place under its selector, from 0). CSV as results.csv writes it, the
// weights in their shortest exact form, written through as each game ends.
#ifndef WEIGHTSTABLE_H
#define WEIGHTSTABLE_H

#include <QFile>
#include <QList>
#include <QString>

#include "runsummary.h"

class WeightsTable
{
public:
    explicit WeightsTable(const QString &fileName);

    // Creates the file, or empties it, and writes the header row.
    bool open();
    // The rows of game; false, with errorString(), when they could not be
    // written.
    bool append(int game, const QList<SelectorWeights> &selectors);
    QString errorString() const;

private:
    QFile file;
    QString error;
};

#endif
