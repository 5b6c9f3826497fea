// What a figure tells the controller that drives it (Agent::setController):
// the figure decides its answers in the GUI thread and hands them over here;
// the controller alone locks and wakes the tree threads that wait on them.
#ifndef FIGURECONTROLLER_H
#define FIGURECONTROLLER_H

#include <atomic>

class FigureController
{
public:
    // A request has reached the figure.
    virtual void requestArrived() = 0;
    // The figure has taken up a move.
    virtual void moveTakenUp() = 0;
    // The answer to the pending action.
    virtual void answer(bool value) = 0;
    // The figure has ended a step or had a move refused.
    virtual void moveEvent() = 0;

    // Whether any controller's tree is deciding what to do with an answer:
    // at the maximum pace no figure's step ends then.
    static bool anyThinkingOverAnswer();

protected:
    ~FigureController() = default;

    // The controllers deciding over an answer now.
    static std::atomic<int> controllersThinking;
};

#endif
