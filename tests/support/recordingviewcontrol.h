#pragma once

#include "recordingprintcontrol.h"
#include "widgets/viewableprintcontrol.h"

#include <QPointer>
#include <QWidget>

// The recording control with a plain widget for the preview window to carry; each print request also
// notes whether that widget was showing.
class RecordingViewControl : public RecordingControlOn<ViewablePrintControl> {
public:
    QWidget* createView(QWidget* parent) override
    {
        view = new QWidget(parent);
        view->setFocusPolicy(Qt::StrongFocus);
        view->setAccessibleName(QStringLiteral("Print preview"));
        return view;
    }
    bool printPages(int from, int to) override
    {
        viewShownWhilePrinting.push_back(view && view->isVisible());
        return RecordingControlOn<ViewablePrintControl>::printPages(from, to);
    }

    QPointer<QWidget> view;
    std::vector<bool> viewShownWhilePrinting;
};
