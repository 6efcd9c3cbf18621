#pragma once

// Waits on a monotonic clock while the window system keeps processing events; handlers can therefore
// be entered again during a pause.
void Pause(double seconds);
