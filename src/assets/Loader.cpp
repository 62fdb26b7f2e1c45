#include "assets/Loader.h"

Loader::Loader() {}

Loader::~Loader() {}

void Loader::writeLwoName(String) {}
