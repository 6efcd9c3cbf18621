#include "state/setuplines.h"

SetupLines::SetupLines()
{
    m_lines.fill(QString(Width, u' '));
}

QString SetupLines::line(int k) const
{
    if (k < 1 || k > Count)
        return QString();
    return m_lines[k - 1];
}

QString SetupLines::value(int k) const
{
    return line(k).mid(ValueColumn - 1);
}

void SetupLines::setLine(int k, const QString& text)
{
    if (k < 1 || k > Count)
        return;
    QString t = text.left(Width);
    if (t.size() < Width)
        t += QString(Width - t.size(), u' ');
    m_lines[k - 1] = t;
}

void SetupLines::overwrite(int k, int column, const QString& text)
{
    if (k < 1 || k > Count || column < 1 || column > Width)
        return;
    QString& l = m_lines[k - 1];
    const QString part = text.left(Width - (column - 1));
    l.replace(column - 1, part.size(), part);
}
