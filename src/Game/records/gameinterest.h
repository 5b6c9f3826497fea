// One game's interest figures, taken when it ended: the four the panel
// shows, as the game computed them, and the published interest I over every
// game up to it.
#ifndef GAMEINTEREST_H
#define GAMEINTEREST_H

struct GameInterest
{
    double interest = 0.0;
    double challenge = 0.0;
    double behavioral = 0.0;
    double spatial = 0.0;
    double published = 0.0;
};

#endif
