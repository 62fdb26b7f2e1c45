/*
 * Defines ScreenHandler's constructor and destructor, both empty because the class holds no state.
 */
#include "render/ScreenHandler.h"

ScreenHandler::ScreenHandler()
{
}

ScreenHandler::~ScreenHandler()
{
}
