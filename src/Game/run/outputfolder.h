// The output folder as one run's own: no two runs write into one folder,
// neither at once nor one after the other, unless the second is told to
// replace the first's files (--force).
//
// claim() takes a lock file in the folder before the run writes anything
// there and holds it until the process ends (a lock left by a process that
// died is taken over); with the lock held, the folder must hold none of
// the files a run writes, or with force they are removed.
#ifndef OUTPUTFOLDER_H
#define OUTPUTFOLDER_H

#include <QString>
#include <QStringList>

#include "runoptions.h"

namespace OutputFolder {

// The lock file, in the output folder.
QString lockFileName();

// Whether a file of this name (without its folder) is one that a run
// writes into its output folder. A new output file must be named here.
bool isRunFile(const QString &name);

// The regular files in directory that a run writes, sorted.
QStringList runFiles(const QString &directory);

// Makes options.outputDirectory this run's: an empty string, or the one
// error line (the folder is another run's now, holds an earlier run's
// files without options.force, or they cannot be removed). The folder
// must exist.
QString claim(const RunOptions &options);

} // namespace OutputFolder

#endif
