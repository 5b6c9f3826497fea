#include "closeonsignal.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "chaselog.h"

namespace {

// The pipe's ends: [0] read in the GUI thread, [1] written by the handler.
int signalPipe[2] = {-1, -1};

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2};
bool installed = false;

extern "C" void writeSignal(int number)
{
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool CloseOnSignal::install()
{
    if (installed)
        return true;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second signal finds the default action and ends the
    // process, should closing hang.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigset_t handled;
    sigemptyset(&handled);
    for (int number : handledSignals) {
        sigaction(number, &action, nullptr);
        sigaddset(&handled, number);
    }
    // A launcher may have blocked them; one that came meanwhile is
    // handled now. Threads made later inherit the mask.
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
    installed = true;
    return true;
}

CloseOnSignal::CloseOnSignal(QWidget *window)
    : window(window)
{
    if (!install()) {
        CHASE_DEBUG() << "could not watch for termination signals";
        return;
    }
    // Bytes written before the notifier existed are read at its first turn.
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CloseOnSignal::readSignal);
}

CloseOnSignal::~CloseOnSignal()
{
    if (!notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : handledSignals)
        sigaction(number, &action, nullptr);
    delete notifier;
    notifier = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    installed = false;
}

bool CloseOnSignal::isInstalled() const
{
    return notifier != nullptr;
}

void CloseOnSignal::setWindow(QWidget *closed)
{
    window = closed;
}

void CloseOnSignal::setEnding(std::function<void()> end)
{
    ending = std::move(end);
}

void CloseOnSignal::readSignal()
{
    unsigned char byte = 0;
    bool received = false;
    while (::read(signalPipe[0], &byte, 1) == 1)
        received = true;
    if (!received)
        return;
    if (ending) {
        CHASE_DEBUG() << "signal " << int(byte) << ": ending the run";
        ending();
        return;
    }
    CHASE_DEBUG() << "signal " << int(byte) << ": closing the window";
    if (window)
        window->close();
}
