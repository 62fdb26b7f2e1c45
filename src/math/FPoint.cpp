// FPoint: construction with every value zero.
#include "math/FPoint.h"

FPoint::FPoint() : x(0.0f), y(0.0f), z(0.0f), distance1(0.0f), distance2(0.0f) {}
