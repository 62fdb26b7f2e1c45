/*
 * Defines ColourBit's constructor and destructor, both empty because the class holds no data.
 */
#include "assets/ColourBit.h"

ColourBit::ColourBit() {}

ColourBit::~ColourBit() {}
