// The period of the main window's watch timer, which keeps the overlay on top, follows the
// monitors and, where key transitions cannot be seen, samples the mode key. A header of its
// own: the end-to-end tests wait on it without the window's headers.
#pragma once

inline constexpr int TimerDtpInterval = 200;
