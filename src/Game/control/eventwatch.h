// The loop the four watcher node types share: wait for the figure's move
// events (the end of a step, a refused move) and test a condition after
// each one, or after a wait that reached the controller's event limit. The
// condition is tested without any lock held, so it may run a subtree that
// watches in turn; an event that falls while it runs is seen at once by the
// next wait. A condition that already holds when the watch begins is seen
// at the next move event.
#ifndef EVENTWATCH_H
#define EVENTWATCH_H

#include <functional>

class btNodeType;
class Enemy;

// Events that fall while holds() runs: Seen at the next wait (a quick test),
// or Passed over (a test that runs a subtree, which may move the figure
// itself: its own refused moves are no reason to test again).
enum class EventsWhileTesting { Seen, PassedOver };

// True as soon as holds() returns true after a move event; false once
// watcher's stop flag is raised or the controller stops thinking. Touches
// no flag.
bool watchMoveEvents(btNodeType *watcher, Enemy *controller, const std::function<bool()> &holds,
                     EventsWhileTesting whileTesting = EventsWhileTesting::Seen);

#endif
