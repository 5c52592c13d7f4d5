#include "model/YnkTypes.h"

bool IsSmoothing = false;
