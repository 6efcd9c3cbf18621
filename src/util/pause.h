#pragma once

// Waits on a monotonic clock while the window system keeps processing events; handlers can therefore
// be entered again during a pause. Off the application's thread it sleeps.
void Pause(double seconds);
