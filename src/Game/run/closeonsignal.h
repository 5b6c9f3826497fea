// Closes a window when the process is asked to end (SIGTERM, SIGINT; SIGHUP,
// as a closed terminal or a batch system's hang-up sends it; SIGUSR1 and
// SIGUSR2, which batch systems send as a warning before they end a job), so
// that a game run unattended ends as if its window had been closed: every
// runner thread is joined, the event loop returns normally and the run's
// files are complete.
//
// The signal handler only writes a byte to a pipe; a notifier on the other
// end does the closing in the GUI thread. A second signal of the same kind
// ends the process at once (the handler resets itself).
#ifndef CLOSEONSIGNAL_H
#define CLOSEONSIGNAL_H

#include <QObject>
#include <QPointer>
#include <functional>

class QSocketNotifier;
class QWidget;

class CloseOnSignal : public QObject
{
    Q_OBJECT
public:
    // One per process; window is not owned. Made before anything is read,
    // so that a signal that comes while the program starts is not lost: it
    // closes the window once there is one (setWindow()).
    explicit CloseOnSignal(QWidget *window = nullptr);
    ~CloseOnSignal() override;

    // Puts the handlers in place, and unblocks their signals, before the
    // application object exists: a signal from then on waits in the pipe
    // for the notifier, and closes the window once the event loop runs.
    // The constructor calls it too. False when the pipe cannot be made.
    static bool install();

    // Whether the handlers are in place (the pipe could be made).
    bool isInstalled() const;
    void setWindow(QWidget *window);
    // For a run without a window: end is called instead of closing one (it
    // stops the game and ends the event loop).
    void setEnding(std::function<void()> end);

private:
    void readSignal();

    QPointer<QWidget> window;
    std::function<void()> ending;
    QSocketNotifier *notifier = nullptr;
};

#endif
