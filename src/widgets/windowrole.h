#pragma once

// A top-level QWidget reports itself to assistive technology as a plain client area ("filler"); the
// program's own windows are windows, so that screen readers announce them as frames.
void InstallWindowRoles();
