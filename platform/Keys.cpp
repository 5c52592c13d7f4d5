#include "platform/Keys.h"

void HooksInstall() {}
void HooksRemove() {}
bool KeyPressed(uint16_t) { return false; }
uint32_t MouseButtons() { return 0; }
