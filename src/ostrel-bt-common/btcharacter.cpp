/*
 * Keeps the atomic think flag, true from construction, which mayRunNode reports until stopThinking
 * clears it and startThinking sets it again.
 */
#include "btcharacter.h"

btCharacter::btCharacter()
    : QObject(nullptr), think(true)
{
}

void btCharacter::stopThinking()
{
    think.store(false);
}

void btCharacter::startThinking()
{
    think.store(true);
}

bool btCharacter::continueThinking()
{
    return think.load();
}

bool btCharacter::mayRunNode()
{
    return continueThinking();
}
