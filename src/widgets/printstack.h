#pragma once

#include "widgets/modules.h"
#include "widgets/viewableprintcontrol.h"

#include <functional>
#include <memory>

class ModalRunner;

// The print stack (Qt's printing, the preview and the PDF writer with its font look-up) is the module
// bendario_printing, loaded by the first print, preview or printer list.
using PrintErrorReporter = std::function<void(const QString&)>;

// A new Qt print control whose dialogs run through `modal` and whose print failures go to `report`; null
// when the module cannot be loaded, with `error` saying so.
std::unique_ptr<ViewablePrintControl> LoadPrintControl(ModalRunner* modal, PrintErrorReporter report, QString* error,
    const QStringList& candidates = ModuleCandidates(QStringLiteral("bendario_printing")));
