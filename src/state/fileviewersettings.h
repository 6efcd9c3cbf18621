#pragma once

#include <QString>

// What the caller of the file viewer sets before showing it.
struct FileViewerSettings {
    QString ViewFileName;
    QString ViewTitle;
    qint16 ViewSplit1 = 0;
    qint16 ViewSplit2 = 0;
    qint16 ViewLineWidth = 0;
    double ViewTop = 0;
    double ViewLeft = 0;
    double ViewMaxWidth = 0;
    bool ViewFitHeight = false;
    bool ViewEnterToExit = false;
};
