#pragma once

class QApplication;

// The editor's whole run on an application made by the caller: names and roles, the program's records,
// the main window's start-up, then the event loop. Returns the program's exit code.
int RunBendario(QApplication& app);
