#pragma once
// Text of bytes in the Windows code pages that RTF names (\ansicpgN, and
// \fcharsetN per font), for the RTF reader. Windows-1252 goes through the
// program's own codec; the others through the system's converters, and bytes
// they cannot convert are read as Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <memory>

namespace vellumo::platform {

// The code page of an RTF character set number; `fallback` for the default
// and symbol sets and for numbers without one.
int CodePageOfCharset(int charset, int fallback);

class CodePageDecoder {
public:
    QString decode(int codePage, const QByteArray& bytes);

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace vellumo::platform
