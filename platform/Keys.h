// System-wide key and mouse-button state. Keys use Windows virtual-key codes (below 256):
// letters 'A'..'Z', digits '0'..'9', 16/17/18 generic Shift/Ctrl/Alt, 160..165 per side,
// 27 Escape, 32 Space, 112..123 F1..F12, 13 main Enter, 108 keypad Enter, 107 keypad +,
// 109 keypad -, 106 keypad *, 111 keypad /. The state lives in memory only.
#pragma once

#include <cstdint>

void HooksInstall();
void HooksRemove();
bool KeyPressed(uint16_t AKey);
// Bit 0 left, bit 1 right, bit 2 middle.
uint32_t MouseButtons();
