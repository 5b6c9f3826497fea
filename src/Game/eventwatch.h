// The loop the four watcher node types share: wait for the figure's move
// events (the end of a step, a refused move) on the controller's eventCond
// and test a condition, with eventMutex held, after each one.
//
// The figure wakes eventCond without taking eventMutex, so a wake can fall
// between a flag test and the start of a wait and be lost. The wait
// therefore goes in slices of 50 ms up to the 30000 ms limit, reading the
// node type's stop flag and the character's think flag between slices: a
// stop request is seen within one slice whether or not its wake arrives.
// The condition is tested only after a real wake or the full limit, never
// at a slice boundary, so a condition that already holds when the watch
// starts is seen at the next move event.
#ifndef EVENTWATCH_H
#define EVENTWATCH_H

#include <functional>

class btNodeType;
class Enemy;

// True as soon as holds() returns true after a wake; false once watcher's
// stop flag is raised or the controller stops thinking. Touches no flag.
bool watchMoveEvents(btNodeType *watcher, Enemy *controller, const std::function<bool()> &holds);

#endif
