// The entry of the print module.
#include "widgets/printstack.h"
#include "widgets/qtprintcontrol.h"

extern "C" Q_DECL_EXPORT ViewablePrintControl* bendario_make_print_control(
    ModalRunner* modal, PrintErrorReporter* report)
{
    auto* control = new QtPrintControl(modal);
    if (report && *report)
        control->setErrorReporter(std::move(*report));
    return control;
}
