#pragma once

#include "platform/printcontrol.h"

class QWidget;

// A print control that the preview window can carry: it makes the widget that shows its document.
class ViewablePrintControl : public PrintControl {
public:
    // A new view of the document, owned by `parent`; the control must outlive it.
    virtual QWidget* createView(QWidget* parent) = 0;
};
