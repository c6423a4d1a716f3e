// rtfconv FILE: reads an RTF file through the RTF reader and prints what the
// writer makes of the document, so a reviewer can see both ends at once.
#include "platform/rtf.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtfconv FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtfconv: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    if (!vellumo::platform::ReadRtf(file.readAll(), &document)) {
        std::fprintf(stderr, "rtfconv: %s is not RTF\n", argv[1]);
        return 1;
    }
    const QByteArray rtf = vellumo::platform::WriteRtf(document);
    std::fwrite(rtf.constData(), 1, size_t(rtf.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
