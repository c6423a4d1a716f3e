/*
 * Gatekeeping for conversions: refusals are shown to the user here, while the caller opens the
 * window. ConvertWaitingMediaDecision tests for a running converter, then the busy flag, and only
 * then reloads the wait list and searches it with IsConvertibleRequest. The chosen request and
 * module pass to the window through appState(), written only on success, so a refusal leaves both
 * as they were. DecideConverterStart only returns a verdict and shows nothing.
 */
#include "media/convertcommand.h"

#include "media/conversion.h"
#include "media/presence.h"
#include "media/waitlist.h"
#include "shell/appstate.h"
#include "shell/boxlayout.h"
#include "shell/messages.h"

#include <algorithm>

namespace vellumo::media {

namespace {
const QString kImpossible = QStringLiteral("Opération impossible !\r\n\r\n");
}

void ShowConverterRunningRefusal(const QRect& caller) {
    shell::ShowMessage(kImpossible +
                           QStringLiteral("Le module de conversion est en cours de fonctionnement."),
                       shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle, caller);
}

bool ConvertWaitingMediaDecision(int module, const QRect& caller) {
    using namespace shell;
    if (IsConverterRunning()) {
        ShowConverterRunningRefusal(caller);
        return false;
    }
    if (appState().ConverterBusy) {
        ShowMessage(kImpossible + QStringLiteral("Un fichier est en cours de conversion."), ButtonsOk,
                    IconInformation, kProgramTitle, caller);
        return false;
    }
    // Mutaflux may have worked the list off since the module window loaded.
    LoadWaitList();
    // A row that names nothing to convert never opens the window.
    const QStringList& rows = MainWaitList().rows();
    // Rows skipped here stay in the list; only the search passes over them.
    const auto first = std::find_if(rows.begin(), rows.end(), IsConvertibleRequest);
    if (first == rows.end()) {
        ShowMessage(QStringLiteral("Il n'y a pas de fichier en attente de conversion"), ButtonsOk,
                    IconInformation, kProgramTitle, caller);
        return false;
    }
    appState().ConversionRequest = *first;
    appState().ActiveModule = module;
    return true;
}

bool IsConvertibleRequest(const QString& request) {
    const auto parts = ParseConversionRequest(request);
    // "a.mp4|wav" parses but names no target, so it is false here.
    return parts && parts->anyTarget();
}

QPoint ConverterWindowPlacement(const QRect& moduleFrame, const QSize& ownSize, const QRect& screen) {
    // Left plus width avoids QRect::right(), which is one pixel less: a frame at 100, 800 wide,
    // and a window 300 wide give x = 600, both ending at column 899.
    const QPoint at(moduleFrame.left() + moduleFrame.width() - ownSize.width(), moduleFrame.top());
    // A small dialog near the screen's edge would push the window off it.
    return shell::KeptInside(QRect(at, ownSize), screen).topLeft();
}

ConverterStart DecideConverterStart(bool converterWindowOpen, const ConversionWaitList& loadedList) {
    // Tested first, so an open window is the reason given even when the list is empty too.
    if (converterWindowOpen) return ConverterStart::RefuseWindowOpen;
    if (loadedList.count() == 0) return ConverterStart::RefuseEmpty;
    return ConverterStart::Run;
}

} // namespace vellumo::media
