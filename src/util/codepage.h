#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1252, the code page of the suite's files: one character per byte both ways. The five bytes the
// code page leaves undefined map to the C1 controls of the same value, so that every byte survives a read
// and a write. A character the code page cannot hold (a surrogate pair counting as one) is written as "?".
// Our own table rather than QStringDecoder: Qt builds without ICU know no Windows code pages.
QString DecodeWindows1252(QByteArrayView bytes);
QByteArray EncodeWindows1252(const QString& text);
