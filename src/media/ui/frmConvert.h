#pragma once
// Mutaflux's only window: works off the wait list of the shared settings
// file with the same engine as Vellumo's converter window. It holds the
// converter program's presence lock for the program's whole run, refuses to
// start while Vellumo's converter window is open or when nothing waits, and
// writes the list back after every file done.

#include "media/presence.h"
#include "media/ui/converterpanel.h"
#include "media/waitlist.h"

namespace vellumo::media {

inline const QString kConverterTitle = QStringLiteral("VellumoConvert");

class frmConvert : public ConverterPanel {
    Q_OBJECT
public:
    // settingsPath "" means the shared settings file.
    explicit frmConvert(std::shared_ptr<ProcessRunner> runner = {}, const QString& settingsPath = {});
    ~frmConvert() override;

    // The start of the program: false after a refusal (another Mutaflux
    // runs, Vellumo's converter window is open, nothing waits), when the
    // program ends at once.
    bool Form_Load();
    // The program's start: loads, and shows the window only when it runs, so
    // a refusal shows on its own and not over an empty window.
    bool Start();

    ConversionWaitList& queue() { return m_queue; }

protected:
    // Read again from the file: what Vellumo queued meanwhile shows.
    QStringList listingRows() override;

private:
    ConversionWaitList m_queue;
    PresenceLock m_presence; // held: this program is the only one running
};

} // namespace vellumo::media
