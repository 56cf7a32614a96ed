#include "app/buttons.h"

int32_t volumeLevel = 0;
uint32_t volumeBarStart = 0;
