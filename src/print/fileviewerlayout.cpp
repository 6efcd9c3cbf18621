#include "print/fileviewerlayout.h"

#include "platform/hostpaths.h"
#include "util/codepage.h"
#include "util/files.h"

#include <QFile>

#include <algorithm>

QString FileViewerCaption(const FileViewerSettings& settings)
{
    return settings.ViewTitle
        + (settings.ViewEnterToExit ? QStringLiteral("  --  View File, then Press ENTER KEY to Exit")
                                    : QStringLiteral("  --  View File, then Click on X to Exit"));
}

FileViewerRect FileViewerWindowRect(const FileViewerSettings& settings, double screenWidth, double screenHeight)
{
    FileViewerRect rect{settings.ViewLeft, settings.ViewTop, screenWidth, screenHeight};
    if (settings.ViewMaxWidth > 0 && settings.ViewMaxWidth <= screenWidth)
        rect.width = settings.ViewMaxWidth;
    return rect;
}

double FileViewerFitHeight(int rows)
{
    return (rows * 1.98 + 6.5) * 144;
}

FileViewerGridLayout LayOutFileViewerGrid(
    const FileViewerSettings& settings, double windowWidth, double windowHeight, int rows)
{
    FileViewerGridLayout layout;
    const qint16 split1 = settings.ViewSplit1;
    const qint16 split2 = settings.ViewSplit2;
    const qint16 lineWidth = settings.ViewLineWidth;
    if (split1 != 0 || lineWidth > 80) {
        // From the window's inside edge: the window's screen position has no place inside it.
        layout.left = 28.8;
        layout.width = windowWidth - (lineWidth < 1 ? 216 : 1224);
    }
    layout.height = windowHeight - 720;
    layout.rows = rows;

    const int columns = split1 == 0 ? 1 : (split2 == 0 ? 2 : 3);
    for (int c = 1; c <= columns; ++c) {
        int width = lineWidth < 1 ? 81 : lineWidth;
        int limit = lineWidth < 1 ? 80 : lineWidth - 2;
        // A later rule takes the place of an earlier one.
        if (c == 1 && split1 != 0)
            width = limit = split1;
        if (c == 2 && split2 != 0)
            width = limit = split2 - split1;
        if (c == 3)
            width = limit = 80;
        // Settings that make no sense for a column are skipped, leaving the grid's own value.
        FileViewerColumn column;
        if (width >= 0)
            column.widthChars = width;
        if (limit >= 0)
            column.maxLength = limit;
        layout.columns.push_back(column);
    }
    return layout;
}

QStringList FileViewerCells(const FileViewerSettings& settings, const QString& line)
{
    const qsizetype split1 = std::max<qsizetype>(settings.ViewSplit1, 0);
    const qsizetype split2 = std::max<qsizetype>(settings.ViewSplit2, 0);
    if (settings.ViewSplit1 == 0)
        return {line};
    if (settings.ViewSplit2 == 0)
        return {line.left(split1), line.mid(split1)};
    return {line.left(split1), line.mid(split1, std::max<qsizetype>(split2 - split1, 0)), line.mid(split2)};
}

FileViewerText ReadFileViewerText(QIODevice& device, const QString& shownName)
{
    FileViewerText text;
    // A device may hand the file over in pieces; read until its end or just past the limit.
    QByteArray bytes;
    while (bytes.size() <= kFileViewerMaxBytes) {
        const QByteArray piece = device.read(qMin<qint64>(1 << 20, kFileViewerMaxBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kFileViewerMaxBytes) {
        text.status = FileViewerText::Status::TooLarge;
        text.problem = QStringLiteral("%1 is larger than %2 MB, too large to show.")
                           .arg(shownName)
                           .arg(kFileViewerMaxBytes / (1024 * 1024));
        return text;
    }
    if (device.isSequential() ? !device.atEnd() : device.pos() < device.size()) {
        text.status = FileViewerText::Status::Unreadable;
        text.problem = FileErrorText(QStringLiteral("read"), shownName, device.errorString());
        return text;
    }

    const auto tooManyLines = [&] {
        text.status = FileViewerText::Status::TooManyLines;
        text.problem
            = QStringLiteral("%1 has more than %2 lines, too many to show.").arg(shownName).arg(kFileViewerMaxLines);
        return text;
    };
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        if (lines.size() == kFileViewerMaxLines)
            return tooManyLines();
        lines << DecodeWindows1252(QByteArrayView(bytes).sliced(start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size) {
        if (lines.size() == kFileViewerMaxLines)
            return tooManyLines();
        lines << DecodeWindows1252(QByteArrayView(bytes).sliced(start));
    }
    text.lines = lines;
    return text;
}

FileViewerText ReadFileViewerText(const QString& path)
{
    if (!FileExists(path)) {
        FileViewerText missing;
        missing.status = FileViewerText::Status::Missing;
        missing.problem = QStringLiteral("file missing");
        return missing;
    }
    QFile file(HostPaths::toHost(path));
    const bool pipeOrDevice = IsPipeOrDevice(file.fileName());
    if (pipeOrDevice || !file.open(QIODevice::ReadOnly)) {
        FileViewerText unreadable;
        unreadable.status = FileViewerText::Status::Unreadable;
        unreadable.problem
            = FileErrorText(QStringLiteral("open"), path, pipeOrDevice ? PipeOrDeviceReason() : file.errorString());
        return unreadable;
    }
    return ReadFileViewerText(file, path);
}
