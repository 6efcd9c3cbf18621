#include "widgets/printstack.h"

std::unique_ptr<ViewablePrintControl> LoadPrintControl(
    ModalRunner* modal, PrintErrorReporter report, QString* error, const QStringList& candidates)
{
    using Make = ViewablePrintControl* (*)(ModalRunner*, PrintErrorReporter*);
    auto make = reinterpret_cast<Make>(ResolveInModule(candidates, "bendario_make_print_control", error));
    if (!make)
        return nullptr;
    return std::unique_ptr<ViewablePrintControl>(make(modal, &report));
}
