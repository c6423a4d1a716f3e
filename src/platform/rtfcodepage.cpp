/*
 * Picks a code page for an RTF character set number and turns runs of bytes in that page into
 * text. The decoder for a page is created at its first use and kept in the map for later runs.
 * When a page has no converter, or a run does not convert cleanly, the whole run is read as
 * Windows-1252 instead.
 */
#include "platform/rtfcodepage.h"

#include "platform/ansi.h"

namespace vellumo::platform {

int CodePageOfCharset(int charset, int fallback) {
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return fallback; // 1 (default), 2 (symbol) and unknown sets
    }
}

namespace {

// Most pages follow the "windows-" pattern, 1250 giving "windows-1250"; the cases listed go by
// another name.
QByteArray encodingName(int codePage) {
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 10000:
        return "macintosh";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

QString CodePageDecoder::decode(int codePage, const QByteArray& bytes) {
    if (codePage == 1252) return fromAnsi(bytes);
    auto& decoder = m_decoders[codePage];
    if (!decoder) decoder = std::make_unique<QStringDecoder>(encodingName(codePage).constData());
    if (!decoder->isValid()) return fromAnsi(bytes); // a code page this machine cannot convert
    // The decoder is reused, so state or an error left by an earlier run must not reach this one.
    decoder->resetState();
    QString text = decoder->decode(bytes);
    return decoder->hasError() ? fromAnsi(bytes) : text;
}

} // namespace vellumo::platform
