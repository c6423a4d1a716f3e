#include "media/ui/frmConvert.h"

#include "media/convertcommand.h"
#include "shell/messages.h"

#include <QGuiApplication>
#include <QScreen>

namespace vellumo::media {

frmConvert::frmConvert(std::shared_ptr<ProcessRunner> runner, const QString& settingsPath)
    // The engine only keeps the queue's address here; it reads it later.
    : ConverterPanel(m_queue, std::move(runner), kConverterTitle), m_queue(settingsPath),
      m_presence(ConverterProgramLockPath()) {
    // Taken first: from now on Vellumo opens no converter window, and a
    // second Mutaflux knows that this one runs.
    m_presence.acquire();
}

frmConvert::~frmConvert() = default;

bool frmConvert::Form_Load() {
    using namespace shell;
    const bool windowOpen = IsConverterWindowOpen();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Another Mutaflux or Vellumo's converter window: two converters would
    // run ffmpeg on the same files.
    const auto refuseRunning = [this] {
        ShowMessage(
            QStringLiteral("Le module de conversion de VELLUMO est déjà en cours de fonctionnement.\r\n\r\n"
                           "Terminer le programme"),
            ButtonsOk, IconExclamation, kConverterTitle, frameGeometry());
        return false;
    };
    if (!m_presence.held()) return refuseRunning();
    m_queue.load();
    switch (DecideConverterStart(windowOpen, m_queue)) {
    case ConverterStart::RefuseWindowOpen:
        return refuseRunning();
    case ConverterStart::RefuseEmpty:
        greyAllRows();
        ShowMessage(
            QStringLiteral("Il n'y a aucun fichier en attente de conversion.\r\n\r\nTerminer le programme"),
            ButtonsOk, IconExclamation, kConverterTitle, frameGeometry());
        return false;
    case ConverterStart::Run:
        break;
    }
    // With no current request this first drops the empty rows.
    engine().NextQueueItem();
    return true;
}

bool frmConvert::Start() {
    if (!Form_Load()) return false;
    show();
    return true;
}

QStringList frmConvert::listingRows() {
    m_queue.load();
    return m_queue.rows();
}

} // namespace vellumo::media
