#pragma once
// The terminal side of the command-line drivers built from test sources.

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace vellumo::testing {

// One line of text in UTF-8.
inline void PrintLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// A driver draws without a display unless the caller chose a platform.
inline void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace vellumo::testing
