// Closes a window when the process is asked to end (SIGTERM, SIGINT), so
// that a game run unattended ends as if its window had been closed: every
// runner thread is joined and the event loop returns normally.
//
// The signal handler only writes a byte to a pipe; a notifier on the other
// end does the closing in the GUI thread. A second signal of the same kind
// ends the process at once (the handler resets itself).
#ifndef CLOSEONSIGNAL_H
#define CLOSEONSIGNAL_H

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

class CloseOnSignal : public QObject
{
    Q_OBJECT
public:
    // One per process; window is not owned.
    explicit CloseOnSignal(QWidget *window);
    ~CloseOnSignal() override;

    // Whether the handlers are in place (the pipe could be made).
    bool isInstalled() const;

private:
    void readSignal();

    QPointer<QWidget> window;
    QSocketNotifier *notifier = nullptr;
};

#endif
