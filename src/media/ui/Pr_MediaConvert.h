#pragma once
// Vellumo's modeless converter window: converts the request a media window
// or the convert command handed over, then works off the wait list. While
// it exists it holds the converter-window presence lock (taken before
// anything else, so Mutaflux never starts beside it) and the shared
// ConverterBusy flag; it places itself against the module window's right
// edge and comes to the front for its first ticks. While it converts, the
// program asks before it ends.

#include "media/presence.h"
#include "media/ui/converterpanel.h"

#include <QTimer>

namespace vellumo::media {

class Pr_MediaConvert : public ConverterPanel {
    Q_OBJECT
public:
    explicit Pr_MediaConvert(std::shared_ptr<ProcessRunner> runner = {}, QWidget* parent = nullptr);
    ~Pr_MediaConvert() override;

    // Sets the request up and places the window against moduleFrame (the
    // module window's frame; empty: left where it is).
    void Form_Load(const QString& request, const QRect& moduleFrame);

    // The open window, or nullptr.
    static Pr_MediaConvert* current();
    bool holdsPresence() const { return m_presence.held(); }

protected:
    QStringList listingRows() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void writeHeartbeat() const;
    void release();
    // Asked before the program ends: true when it may end. Ending during a
    // conversion asks the author; nothing stops yet, as a later question
    // may still keep the program.
    bool mayQuit(const QRect& caller);
    // The program ends: a conversion running stops, its request queued.
    void leaveForQuit();
    void keepUnfinished();

    PresenceLock m_presence;
    QTimer m_front;
    QTimer m_heartbeat;
    quint64 m_heartbeatRecord = 0; // the heartbeat file's record in the journal of temporaries
    int m_frontTicks = 0;
    bool m_released = false;
};

// Opens the converter window beside moduleWindow for the shared
// ConversionRequest, when it names something to convert (a leftover such
// as "*" is cleared instead). Returns the window, or nullptr.
Pr_MediaConvert* ShowConverterWindow(QWidget* moduleWindow, int module);
// The module windows' "Convertir fichiers média en attente" command.
Pr_MediaConvert* ConvertWaitingMedia(QWidget* moduleWindow, int module);

} // namespace vellumo::media
