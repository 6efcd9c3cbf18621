#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// The program's modules, loaded on first use, so that starting it maps none of their libraries.

// Where module `name` may be: beside the program, where it is installed, and where the build made it.
QStringList ModuleCandidates(const QString& name);
// The function `symbol` of the first candidate that has it, the module then staying loaded; null when none
// has, with `error` (if given) naming the module and saying why.
QFunctionPointer ResolveInModule(const QStringList& candidates, const char* symbol, QString* error = nullptr);
