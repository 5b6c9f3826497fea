/*
 * Keeps one count for all controllers; above zero, some are thinking.
 */
#include "figurecontroller.h"

std::atomic<int> FigureController::controllersThinking{0};

bool FigureController::anyThinkingOverAnswer()
{
    return controllersThinking.load() > 0;
}
