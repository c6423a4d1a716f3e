#pragma once
// A plain picture of one colour as PNG bytes, for tests that lay out files.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace vellumo::testing {

inline QByteArray PngBytes(const QColor& colour, QSize size = {40, 30}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace vellumo::testing
