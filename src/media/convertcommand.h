#pragma once
// What the module windows' media commands decide before the converter
// window opens, and where it opens. Both module windows call these, so the
// rules live once.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace vellumo::media {

class ConversionWaitList;

// "Convertir fichiers média en attente": refuses with its message while
// Mutaflux runs, while the converter window is open or when nothing waits;
// otherwise sets the shared ConversionRequest to the first queued request
// and ActiveModule to module, and returns true: the caller then opens the
// converter window (ShowConverterWindow). caller: the module window's frame.
bool ConvertWaitingMediaDecision(int module, const QRect& caller);

// The refusal shown while Mutaflux runs.
void ShowConverterRunningRefusal(const QRect& caller);

// Whether a request may open the converter window: a "path|formats" text
// naming at least one target format. "*" and other leftovers never do.
bool IsConvertibleRequest(const QString& request);

// Top-left corner of the converter window: its right edge on the module
// window's right edge, both tops level, kept inside the screen when given.
QPoint ConverterWindowPlacement(const QRect& moduleFrame, const QSize& ownSize, const QRect& screen);

// What Mutaflux does when it starts.
enum class ConverterStart {
    RefuseWindowOpen, // Vellumo's converter window is open
    RefuseEmpty,      // nothing waits
    Run,
};
ConverterStart DecideConverterStart(bool converterWindowOpen, const ConversionWaitList& loadedList);

} // namespace vellumo::media
