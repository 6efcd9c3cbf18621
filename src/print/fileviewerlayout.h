#pragma once

#include "state/fileviewersettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

// The file viewer's rules, apart from its widgets. Lengths are in twips.

// The row count is a 16-bit number: a longer file shows no lines.
inline constexpr int kFileViewerMaxLines = 32767;
// Files from outside can be of any size; the viewer reads no more than this.
inline constexpr qint64 kFileViewerMaxBytes = 32 * 1024 * 1024;

QString FileViewerCaption(const FileViewerSettings& settings);

struct FileViewerRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The window before the file is read: at the settings' position, as large as the screen, narrower when a
// usable width limit is set.
FileViewerRect FileViewerWindowRect(const FileViewerSettings& settings, double screenWidth, double screenHeight);
// The window height that fits `rows` lines.
double FileViewerFitHeight(int rows);

struct FileViewerColumn {
    // Characters of the grid font; nothing when the settings give no usable width.
    std::optional<double> widthChars;
    // The most characters a cell takes; nothing when the settings give no usable limit.
    std::optional<int> maxLength;
};

struct FileViewerGridLayout {
    // Set only where the grid leaves its designed left edge and width.
    std::optional<double> left;
    std::optional<double> width;
    double height = 0;
    int rows = 0;
    std::vector<FileViewerColumn> columns;
};

FileViewerGridLayout LayOutFileViewerGrid(
    const FileViewerSettings& settings, double windowWidth, double windowHeight, int rows);

// The cells of one row: the line whole, or split into two or three columns.
QStringList FileViewerCells(const FileViewerSettings& settings, const QString& line);

struct FileViewerText {
    enum class Status { Read, Missing, TooManyLines, TooLarge, Unreadable };
    Status status = Status::Read;
    // Each line without its line end; empty unless the whole file was read.
    QStringList lines;
    // Why nothing is shown, for the user; empty when read.
    QString problem;
};

// Reads the whole file (a Windows path text), Windows-1252, lines ended by CR LF, CR or LF.
FileViewerText ReadFileViewerText(const QString& path);
FileViewerText ReadFileViewerText(QIODevice& device, const QString& shownName);
