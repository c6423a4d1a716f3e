#include "presentation/zonetools/cutoutsession.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace vellumo::presentation::zonetools {

namespace {

QPoint Nearest(QPointF pos) {
    return QPoint(int(std::nearbyint(pos.x())), int(std::nearbyint(pos.y())));
}

const QString kCr = QStringLiteral("\r");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The thread the tools run on, started with the editor: a click then
// hands its fill to a thread already running, whose stack and memory are
// already touched, instead of starting one while the author waits. Jobs
// run one after the other, in the order given.
class CutoutSession::ToolWorker {
public:
    ToolWorker() : m_thread([this] { loop(); }) {}
    // Runs the jobs given, then ends.
    ~ToolWorker() {
        {
            std::lock_guard lock(m_mutex);
            m_quitting = true;
        }
        m_signal.notify_all();
        m_thread.join();
    }
    ToolWorker(const ToolWorker&) = delete;
    ToolWorker& operator=(const ToolWorker&) = delete;

    void run(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_signal.notify_all();
    }
    // Until every job given has run.
    void wait() {
        std::unique_lock lock(m_mutex);
        m_signal.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
    }

private:
    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_signal.wait(lock, [&] { return m_quitting || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            job();
            job = nullptr; // what it holds goes before it is said done
            lock.lock();
            m_busy = false;
            m_signal.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_quitting = false;
    std::thread m_thread; // last: it starts once the rest is made
};

CutoutSharedState& cutoutShared() {
    static CutoutSharedState state;
    return state;
}

CutoutSession::CutoutSession(const CutoutOpening& opening, QObject* parent) : QObject(parent) {
    m_paths = ZonePicturePathsFor(opening.workFolder, opening.title);
    m_pictureFile = opening.pictureFile;
    m_reference = ToCutoutPicture(opening.reference);
    // Every state of the zone picture is mostly black and reference pixels.
    m_undo.setBase(m_reference);
    m_outline = opening.outline;
    std::optional<QImage> zonePicture;
    if (m_paths) {
        if (const QString linked = ZonePictureFolderProblem(*m_paths); !linked.isEmpty()) {
            // Nothing is written through the link: the editor starts from the
            // reference picture, and a save is refused.
            shell::ShowMessage(linked, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               m_frame);
        } else if (opening.gate && !opening.gate->ownWorkFolder()) {
            // Nothing of another's folder is read nor written: the editor
            // starts from the reference picture, and a save is refused.
            m_foreignWorkFolder = opening.workFolder;
        } else {
            // Only this zone's own temporary files: the other zones' work
            // copies and the converter's files are none of the editor's
            // business.
            RemoveCutoutTempFiles(*m_paths);
            if (!opening.gate || opening.gate->readable(m_paths->picture))
                zonePicture = OpenZonePicture(*m_paths);
        }
    }
    m_working = zonePicture ? *zonePicture : m_reference;
    m_display = m_working;
    m_shape = m_display;
    // The first tool then starts from memory already touched.
    prepareNextStep();
    m_undo.preparePatchMemory(m_working.size());
    m_worker = std::make_unique<ToolWorker>();
    m_worker->run([memory = m_fillMemory, size = m_working.size()] { memory->prepare(size); });

    CutoutSharedState& shared = cutoutShared();
    if (shared.CutOutTolerance == 0) shared.CutOutTolerance = 30;
    setSliderPercent(ToleranceToSlider(shared.CutOutTolerance));
    shared.EraserSize = opening.eraserSlider;
    showCutoutMode();
    m_polygonAllowed = !opening.cutOutFirst && !m_outline.isEmpty();
}

CutoutSession::~CutoutSession() {
    m_closing = true;
    m_cancel = true;
    m_worker.reset();
}

// ---- modes and tolerance ----

void CutoutSession::switchKeepErase() {
    if (m_eraser || m_running) return;
    m_keep = !m_keep;
    prepareNextStep();
    showCutoutMode();
    emit stateChanged();
}

void CutoutSession::setContiguous(bool on) {
    if (m_running) return;
    m_contiguous = on;
    prepareNextStep();
    showCutoutMode();
    emit stateChanged();
}

void CutoutSession::setEraserMode(bool on) {
    if (m_running) return;
    m_eraser = on;
    prepareNextStep();
    emit stateChanged();
}

void CutoutSession::setTransparencyActive(bool on) {
    m_transparency = on;
    emit stateChanged();
}

int CutoutSession::tolerance() const {
    return cutoutShared().CutOutTolerance;
}

void CutoutSession::setSliderPercent(int percent) {
    m_sliderPercent = std::clamp(percent, 0, 100);
    setToleranceText(QString::number(SliderToTolerance(m_sliderPercent)));
    emit stateChanged();
}

void CutoutSession::setToleranceText(const QString& text) {
    if (const int t = ToleranceFromText(text); t != 0) cutoutShared().CutOutTolerance = t;
}

QString CutoutSession::actionCaption(bool keepEntry) const {
    if (m_contiguous)
        return keepEntry ? QStringLiteral("Conserver le secteur") : QStringLiteral("Effacer le secteur");
    return keepEntry ? QStringLiteral("Conserver la couleur") : QStringLiteral("Effacer la couleur");
}

void CutoutSession::showCutoutMode() {
    if (m_eraser) return;
    CutoutModeDisplay& d = m_modeDisplay;
    if (m_keep) {
        d.modeButtonPicture = 36;
        d.modeButtonTip = m_contiguous
                              ? QStringLiteral("<c>Basculer en mode \"effacer\" :\r\nLe secteur selectionné "
                                               "sera effacé.\r\nLe reste de l'image sera conservé.")
                              : QStringLiteral("<c>Basculer en mode \"effacer\" :\r\nLa couleur selectionnée "
                                               "sera effacé.\r\nLes autres couleurs sont conservées.");
        d.panel2Picture = 10;
        d.panel2Tip = QStringLiteral("Mode \"conserver\"");
        d.keepIndicator = true;
    } else {
        d.modeButtonPicture = 10;
        d.modeButtonTip =
            m_contiguous
                ? QStringLiteral("<c>Basculer en mode \"conserver\" :\r\nLe secteur selectionné sera "
                                 "conservé.\r\nLe reste de l'image sera effacé.")
                : QStringLiteral("<c>Basculer en mode \"conserver\" :\r\nLa couleur selectionnée sera "
                                 "conservée.\r\nLes autres couleurs sertont effacées.");
        d.panel2Picture = 36;
        d.panel2Tip = QStringLiteral("Mode \"effacer\"");
        d.keepIndicator = false;
    }
    if (m_contiguous) {
        d.panel4Picture = 37;
        d.panel4Tip = QStringLiteral("Mode \"Pixels contigus\"");
        d.contiguousTip =
            QStringList{QStringLiteral("<c>Mode \"Pixels contigus\" :"),
                        QStringLiteral("Cliquez directement avec la croix dans la zone de l'image"),
                        QStringLiteral("que vous souhaitez conserver ou supprimer."),
                        QStringLiteral("NB : La zone concernée sera d'un seul bloc de couleur contiguë")}
                .join(kCrLf);
    } else {
        d.panel4Picture = 38;
        d.panel4Tip = QStringLiteral("Mode \"Sélection de couleur\"");
        d.contiguousTip =
            QStringList{QStringLiteral("<c>Mode \"Sélection de couleur\" :"),
                        QStringLiteral("Avec la pipette, prélevez la couleur"),
                        QStringLiteral("que vous souhaitez conserver ou supprimer dans toute l'image.")}
                .join(kCrLf);
    }
}

QString CutoutSession::hintText() const {
    const QString verb = m_keep ? QStringLiteral("conserver") : QStringLiteral("supprimer");
    if (!m_contiguous)
        return QStringLiteral(
                   "Sélectionnez une couleur avec la pipette puis cliquez sur le bouton 'Go' pour ") +
               verb + QStringLiteral(" la couleur dans toute l'image.");
    return QStringLiteral("Cliquez avec la croix dans la zone de l'image que vous souhaitez ") + verb +
           QStringLiteral(".");
}

CutoutCursor CutoutSession::cursor() const {
    if (m_running) return CutoutCursor::Arrow;
    if (m_eraser) return CutoutCursor::Eraser;
    return m_contiguous ? CutoutCursor::Cross : CutoutCursor::Pipette;
}

CutoutCommands CutoutSession::commands() const {
    CutoutCommands c;
    const bool idle = !m_running;
    c.undo = m_undoEnabled && idle;
    c.stop = m_running;
    c.goButton = !m_contiguous && !m_eraser && idle;
    c.go = idle;
    c.polygon = m_polygonAllowed && idle;
    c.contiguousBox = !m_eraser && idle;
    c.tolerance = !m_eraser && idle;
    c.colour = idle;
    c.editing = idle;
    return c;
}

// ---- colour ----

QRgb CutoutSession::chosenColour() const {
    return cutoutShared().ChosenColour;
}

void CutoutSession::colourChosen(std::optional<QRgb> colour) {
    if (!colour || m_running) return;
    pickColour(*colour);
}

void CutoutSession::pickColour(QRgb colour) {
    if (m_colourPickState < 2) ++m_colourPickState;
    cutoutShared().ChosenColour = colour | 0xff000000u;
    emit stateChanged();
}

// ---- pictures ----

void CutoutSession::replaceDisplay(const QImage& picture) {
    m_display = picture;
    if (m_transparency) m_shape = m_display;
    emit displayChanged(QRect());
}

void CutoutSession::commitDisplayToWorking() {
    m_working = m_display;
    dropKeepMask();
    replaceDisplay(m_display);
    m_undo.packAgainst(m_working);
}

// After keep-mode fills the display holds the kept regions while the working
// picture still holds the picture they were taken from: the other tools go on
// from what the author sees. With push, the undo level of the step is pushed
// first, from the state before.
void CutoutSession::adoptKeptResult(bool push) {
    const bool kept = !m_keepMask.isEmpty();
    if (push) pushUndo(true);
    if (!kept) return;
    m_working = m_display;
    setKeepMask({});
}

// The regions kept go with no undo level of their own (the picture shown
// becomes the working one, or the original comes back). A keep fill's level
// that holds only the runs it added would have nothing left to take them out
// of: it holds the regions kept before it instead, packed.
void CutoutSession::dropKeepMask() {
    const QByteArray newest = m_undo.newestKeepMask();
    if (!m_keepMask.isEmpty() && IsKeepFillRuns(newest)) {
        QByteArray before = m_keepMask;
        if (RemoveKeepFillRuns(before, m_display.width(), newest))
            m_undo.setNewestKeepMask(PackKeepMask(before));
    }
    setKeepMask({});
}

// The mask replaced keeps its memory for the next one an undo unpacks.
void CutoutSession::setKeepMask(QByteArray mask) {
    if (!m_keepMask.isEmpty() && m_keepMask.isDetached()) m_spareMask = std::move(m_keepMask);
    m_keepMask = std::move(mask);
}

bool CutoutSession::showsCheckerboard(QPoint pixel) const {
    if (!m_working.rect().contains(pixel) || !m_display.rect().contains(pixel)) return true;
    // As the surface composes it: the last shape when it fits the picture.
    const QImage& cut = m_shape.size() == m_display.size() ? m_shape : m_display;
    return IsBlackPixel(cut.pixel(pixel));
}

// A level holds the working picture and the regions kept since it last
// changed: together they give back both what the author saw and what the
// next keep-mode fill adds to. A step after which the mask goes hands the
// level the mask itself rather than packing it while the author waits (a
// mask of a few pixels is packed all the same, so that its size tells it
// from a packed one).
void CutoutSession::pushUndo(bool maskGoes) {
    const bool whole = maskGoes && m_keepMask.size() >= 8;
    m_undo.push(m_working, whole ? m_keepMask : PackKeepMask(m_keepMask));
    if (whole) setKeepMask({});
    m_undoEnabled = true;
}

void CutoutSession::pushKeepFillUndo(bool noneKeptBefore) {
    m_undo.push(m_working, KeepFillRuns({}, noneKeptBefore));
    m_undoEnabled = true;
}

// ---- pointer and keys ----

void CutoutSession::stamp(QPointF pos) {
    const CutoutSharedState& shared = cutoutShared();
    const QRect dirty = StampEraser(m_display, Nearest(pos), shared.EraserSize, shared.EraserShape);
    if (!dirty.isEmpty()) emit displayChanged(dirty);
}

void CutoutSession::press(Qt::MouseButton button, QPointF pos) {
    if (m_running) return;
    const QPoint pixel = Nearest(pos);
    m_cursor = pixel;
    if (m_eraser) {
        pushUndo();
        // The stroke draws on its own copy; the working picture and the undo
        // level keep theirs. A copy not ready yet is not waited for.
        m_display = m_undo.takeOrMakeCopy(m_display);
        m_eraserCursorVisible = true;
        if (button == Qt::LeftButton || button == Qt::RightButton) stamp(pos);
    }
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    // Where the preview shows the checkerboard the click lands on the
    // transparent background: the eraser works there, the pipette does not.
    if (!m_contiguous && button == Qt::LeftButton && !m_eraser && !showsCheckerboard(pixel))
        pickColour(m_working.pixel(pixel));
    emit stateChanged();
}

void CutoutSession::move(QPointF pos, Qt::MouseButtons held) {
    if (m_running) return;
    m_cursor = Nearest(pos);
    const bool down = held & (Qt::LeftButton | Qt::RightButton);
    if (m_eraser) {
        m_eraserCursorVisible = true;
        if (down) stamp(pos);
    }
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    emit pointerMoved();
}

void CutoutSession::release(Qt::MouseButton button, QPointF pos) {
    if (m_running) return;
    m_eraserCursorVisible = false;
    if (m_eraser) commitDisplayToWorking();
    if (button == Qt::RightButton) {
        commitDisplayToWorking();
        m_undoEnabled = true;
    }
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    const QPoint seed = Nearest(pos);
    // Nor does a fill start on the checkerboard: in keep mode it would keep
    // the background and clear the zone.
    if (m_contiguous && button == Qt::LeftButton && !m_eraser && !showsCheckerboard(seed)) {
        pickColour(m_working.pixel(seed));
        if (m_keep)
            keepFill(seed);
        else
            eraseFill(seed);
    }
    emit stateChanged();
}

// A click would keep the first region.
bool CutoutSession::firstKeepFillNext() const {
    return m_keep && m_contiguous && !m_eraser && m_keepMask.isEmpty();
}

// While the author looks, the memory the next step works in is made ready:
// for the first region a keep fill keeps, a black picture and a cleared
// mask; else a copy of the picture shown (in memory, when given), which an
// eraser stroke, or a fill that cannot work in place, goes on in.
void CutoutSession::prepareNextStep(QImage memory) {
    if (firstKeepFillNext())
        m_undo.prepareBlank(m_display.size());
    else
        m_undo.prepareCopyOf(m_display, std::move(memory));
}

// A picture the session shows is handed to a tool that changes it in place:
// the display and the preview's shape let go of it too (the preview takes
// the result's shape anyway), and the undo stack stops reading it. False,
// with every hold as it was, when something else still holds it.
bool CutoutSession::releaseForChange(QImage& picture) {
    const qint64 key = picture.cacheKey();
    const bool shown = m_display.cacheKey() == key, shape = m_shape.cacheKey() == key;
    // Without the reshaping, the preview keeps the shape as it was.
    if (shape && !m_transparency) return false;
    if (shown) m_display = QImage();
    if (shape) m_shape = QImage();
    if (m_undo.releaseForChange(picture)) return true;
    if (shown) m_display = picture;
    if (shape) m_shape = picture;
    return false;
}

// The erase fill blackens the region in the working picture itself when
// nothing else holds it, and its undo level keeps only the old colours of
// the pixels it took: no copy of the whole picture waits before the fill.
void CutoutSession::eraseFill(QPoint seed) {
    adoptKeptResult(true);
    const int tolerance = cutoutShared().CutOutTolerance;
    auto target = std::make_shared<QImage>(std::move(m_working));
    if (!releaseForChange(*target)) {
        m_working = std::move(*target);
        const QImage source = m_working;
        // Held through a pointer, so that copies of the job leave it held
        // alone: the fill then works in it.
        auto ready = std::make_shared<QImage>(m_undo.takeCopyOf(source));
        const std::shared_ptr<FillMemory> memory = m_fillMemory;
        startTool(
            [=](const std::atomic<bool>& cancel, std::function<void(int)> progress) -> std::optional<QImage> {
                auto r = ContiguousCutout(source, seed, tolerance, false, {}, CutoutRun{&cancel, progress},
                                          std::move(*ready), memory.get());
                if (!r) return std::nullopt;
                return r->picture;
            },
            [this](QImage result) {
                m_working = result;
                setKeepMask({});
                replaceDisplay(result);
            });
        return;
    }
    // The old pixels are recorded only for a level that let go of the
    // picture; after keep fills the level holds the picture the regions
    // were kept from, and with the regions it gives back what the author
    // saw (a stopped fill is undone from it too).
    const bool recorded = m_undo.awaitsChange();
    auto patch = std::make_shared<CutoutPatch>(recorded ? m_undo.takePatchMemory() : CutoutPatch());
    // A region of too many runs for a patch (a comb's teeth) leaves the
    // level the whole picture from before instead: the copy made ready, when
    // there is one, is that picture already. Unused, its memory becomes the
    // copy of the result, written only where the fill changed it.
    auto ready = std::make_shared<QImage>(m_undo.takeCopyOf(*target));
    auto before = std::make_shared<QImage>();
    const std::shared_ptr<FillMemory> memory = m_fillMemory;
    startTool(
        [=](const std::atomic<bool>& cancel, std::function<void(int)> progress) -> std::optional<QImage> {
            const CutoutRun run{&cancel, progress};
            if (!EraseContiguous(*target, seed, tolerance, run, nullptr, recorded ? patch.get() : nullptr,
                                 before.get(), ready.get(), memory.get()))
                return std::nullopt;
            run.report(1000);
            return std::move(*target);
        },
        [this, patch, before, ready, recorded](QImage result) {
            m_undo.finishChange(std::move(*patch), result, std::move(*before));
            // The level keeps the patch's memory: the next fill's is made
            // ready while the author looks.
            if (recorded) m_undo.preparePatchMemory(result.size());
            if (!ready->isNull()) m_undo.prepareCopyOf(result, std::move(*ready));
            m_working = result;
            setKeepMask({});
            replaceDisplay(result);
        },
        // A stopped fill has written its old pixels back; one without a
        // record is undone from the level below, which holds the picture.
        [this, target] {
            m_undo.finishChange({}, *target);
            m_working = std::move(*target);
            replaceDisplay(m_working);
        });
}

// The keep fill marks the region in the mask of the regions kept and
// writes it in the picture shown, both in place when nothing else holds
// them; the first region kept goes into the black picture and the cleared
// mask made ready. Only when none is ready is a whole picture written.
void CutoutSession::keepFill(QPoint seed) {
    const bool keptBefore = !m_keepMask.isEmpty();
    // The level keeps what the fill adds to the mask, not the mask.
    pushKeepFillUndo(!keptBefore);
    const QImage source = m_working;
    const int tolerance = cutoutShared().CutOutTolerance;
    auto mask = std::make_shared<QByteArray>(std::move(m_keepMask));
    m_keepMask = QByteArray();
    auto shown = std::make_shared<QImage>();
    bool shownIsKept = false;
    if (keptBefore && m_display.cacheKey() != m_working.cacheKey()) {
        *shown = m_display;
        shownIsKept = releaseForChange(*shown);
        if (!shownIsKept) *shown = QImage();
    }
    if (!keptBefore) {
        // The first region kept: in the black picture and the cleared mask
        // made ready, nothing but the region is written.
        QImage blank;
        QByteArray cleared;
        shownIsKept = m_undo.takeBlank(source.size(), blank, cleared);
        if (shownIsKept) {
            *shown = std::move(blank);
            *mask = std::move(cleared);
        }
    }
    if (!shownIsKept) {
        // A copy of the picture shown (the preview's shape holds it) takes
        // the region alone too; any other picture is written whole.
        *shown = m_undo.takeCopyOf(keptBefore ? m_display : source);
        shownIsKept = keptBefore && !shown->isNull();
        m_undo.dropCopy();
        if (shown->size() != source.size() || !shown->isDetached()) {
            *shown = NewPicture(source.size());
            shownIsKept = false;
        }
    }
    auto spare = std::make_shared<QByteArray>(std::move(m_spareMask));
    m_spareMask = QByteArray();
    // The runs are gathered in the patch memory made ready, which goes
    // back once the level is made.
    auto added = std::make_shared<CutoutPatch>(m_undo.takePatchMemory());
    const std::shared_ptr<FillMemory> memory = m_fillMemory;
    startTool(
        [=](const std::atomic<bool>& cancel, std::function<void(int)> progress) -> std::optional<QImage> {
            const CutoutRun run{&cancel, progress};
            auto region = KeepContiguous(source, seed, tolerance, *mask, *shown, shownIsKept, run,
                                         std::move(*spare), std::move(added->runs), memory.get());
            if (!region) return std::nullopt;
            added->runs = std::move(*region);
            run.report(1000);
            return std::move(*shown);
        },
        [this, mask, added, keptBefore](QImage result) {
            m_undo.setNewestKeepMask(KeepFillLevel(added->runs, !keptBefore, *mask, result.width()));
            m_undo.givePatchMemory(std::move(*added));
            setKeepMask(std::move(*mask));
            replaceDisplay(result);
        },
        // A stopped fill has left the mask and the picture shown as they were.
        [this, mask, shown, shownIsKept, keptBefore, added] {
            m_undo.givePatchMemory(std::move(*added));
            if (keptBefore) {
                m_keepMask = std::move(*mask);
                if (shownIsKept) replaceDisplay(std::move(*shown));
            } else {
                m_spareMask = std::move(*mask);
            }
        });
}

void CutoutSession::moveVirtualCursor(int dx, int dy) {
    const QRect area = m_display.rect();
    if (area.isEmpty()) return;
    m_cursor = QPoint(std::clamp(m_cursor.x() + dx, area.left(), area.right()),
                      std::clamp(m_cursor.y() + dy, area.top(), area.bottom()));
    move(m_cursor, Qt::NoButton);
}

void CutoutSession::clickAtVirtualCursor() {
    const QPoint at = m_cursor;
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
}

// ---- commands ----

bool CutoutSession::save() {
    if (m_running) return false;
    replaceDisplay(m_display);
    const QString name = m_paths ? m_paths->fileName() : QString();
    ZonePictureSave result;
    if (m_paths && !m_foreignWorkFolder.isEmpty())
        result.error = QStringLiteral("L'image %1 n'a pas pu être enregistrée.").arg(name) + kCr +
                       shell::ForeignWorkFolderText(m_foreignWorkFolder);
    else if (m_paths)
        result = SaveZonePicture(m_display, *m_paths);
    else
        result.error = QStringLiteral("Le titre de la zone ne peut pas nommer un fichier image.");
    if (!result.ok) {
        shell::ShowMessage(result.error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           m_frame);
        return false;
    }
    m_pictureFile = name;
    m_saved = true;
    emit stateChanged();
    const QString text = QStringLiteral("L'image ") + name + kCr + QStringLiteral(" a été enregistrée.") +
                         kCr + QStringLiteral("Voulez-vous quitter le module de détourage ?");
    if (shell::ShowMessage(text, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle, m_frame) ==
        shell::AnswerYes)
        emit closeRequested();
    return true;
}

void CutoutSession::reinitialise() {
    if (m_running) return;
    dropKeepMask();
    m_working = m_reference;
    m_undo.packAgainst(m_working);
    // The restored picture always reshapes the preview.
    const bool was = m_transparency;
    m_transparency = true;
    replaceDisplay(m_working);
    shell::ShowMessage(QStringLiteral("L'image originale a été restaurée."), shell::ButtonsOk,
                       shell::IconInformation, shell::kProgramTitle, m_frame);
    m_transparency = was;
    emit stateChanged();
}

bool CutoutSession::loadPicture(const QString& path) {
    if (m_running) return false;
    const auto loaded = LoadPictureForSurface(path, m_display.size());
    if (!loaded) return false;
    // The loaded picture becomes the working picture too, so that the tools
    // go on from it; an undo level brings back the one it replaced.
    pushUndo();
    m_working = *loaded;
    setKeepMask({});
    replaceDisplay(*loaded);
    m_undo.packAgainst(m_working);
    emit stateChanged();
    return true;
}

void CutoutSession::undo() {
    if (m_running || m_undo.levels() == 0) return;
    QByteArray packedMask;
    // After keep-mode fills, the copy of the kept regions shown (the next
    // step's) or the picture shown itself, when nothing else holds them, take
    // the regions kept before.
    QImage shownBefore =
        m_display.cacheKey() == m_working.cacheKey() ? QImage() : m_undo.takeCopyOf(m_display);
    if (shownBefore.isNull()) shownBefore = std::move(m_display);
    QImage replaced = std::move(m_working);
    m_working = m_undo.pop(&packedMask);
    const qsizetype pixels = qsizetype(m_working.width()) * m_working.height();
    if (IsKeepFillRuns(packedMask)) {
        // A keep fill's level: its runs come out of the mask, in place.
        if (m_keepMask.size() != pixels || !RemoveKeepFillRuns(m_keepMask, m_working.width(), packedMask))
            setKeepMask({});
    } else {
        // The mask undone, or one kept from before, takes the one given back.
        setKeepMask({});
        if (packedMask.size() == pixels && pixels >= 8)
            setKeepMask(packedMask);
        else if (!packedMask.isEmpty())
            setKeepMask(UnpackKeepMask(packedMask, pixels, std::move(m_spareMask)));
    }
    if (m_undo.levels() == 0) m_undoEnabled = false;
    QImage shown =
        m_keepMask.isEmpty() ? m_working : ApplyKeepMask(m_working, m_keepMask, std::move(shownBefore));
    shownBefore = QImage(); // may be the picture undone, whose memory goes to the copy below
    replaceDisplay(shown);
    // The picture undone becomes the copy the next step works in, written
    // only where the two differ, once nothing else shows it.
    if (firstKeepFillNext())
        prepareNextStep();
    else
        m_undo.prepareCopyOf(m_working, std::move(replaced));
    m_progress = 0;
    emit stateChanged();
}

void CutoutSession::stop() {
    if (m_running) m_cancel = true;
    m_progress = 0;
    emit stateChanged();
}

void CutoutSession::go() {
    if (m_running) return;
    if (m_colourPickState < 2) {
        shell::ShowMessage(QStringLiteral("Vous devez choisir une couleur."), shell::ButtonsOk,
                           shell::IconExclamation, shell::kProgramTitle, m_frame);
        return;
    }
    adoptKeptResult(true);
    m_undo.dropCopy(); // the cut-out writes a whole picture of its own
    const QImage source = m_working;
    const QRgb colour = chosenColour();
    const int tolerance = cutoutShared().CutOutTolerance;
    const bool keep = m_keep;
    startTool(
        [=](const std::atomic<bool>& cancel, std::function<void(int)> progress) {
            return ColourCutout(source, colour, tolerance, keep, CutoutRun{&cancel, progress});
        },
        [this](QImage result) {
            m_working = result;
            replaceDisplay(result);
        });
}

void CutoutSession::polygonCutout() {
    if (m_running || !m_polygonAllowed) return;
    pushUndo();
    m_undo.dropCopy(); // the cut-out writes a whole picture of its own
    const QImage source = m_reference;
    const QPolygon outline = m_outline;
    startTool(
        [=](const std::atomic<bool>& cancel, std::function<void(int)> progress) {
            return PolygonCutout(source, outline, CutoutRun{&cancel, progress});
        },
        [this](QImage result) {
            m_working = result;
            setKeepMask({});
            replaceDisplay(result);
        });
}

bool CutoutSession::leave() {
    if (!m_saved) {
        const QString img = m_paths ? m_paths->imgFolder : QDir(QString()).filePath(QStringLiteral("img"));
        const QString bare = shell::BareFileName(m_pictureFile);
        const bool exists = !bare.isEmpty() && shell::FileExists(QDir(img).filePath(bare));
        QString text;
        if (!exists)
            text = QStringList{QStringLiteral("Aucune image n'a été associée à cette zone."),
                               QString(),
                               QStringLiteral("Vous devez créer une image et l'enregistrer,"),
                               QStringLiteral("sinon la création de cette zone sera annulée."),
                               QString(),
                               QStringLiteral("Souhaitez-vous quittez le module de détourage ?")}
                       .join(kCr);
        else
            text = QStringList{QStringLiteral("L'image détourée n'a pas été enregistrée."),
                               QStringLiteral("L'image ") + m_pictureFile +
                                   QStringLiteral(" associée à cette zone sera conservée."),
                               QString(), QStringLiteral("Souhaitez-vous quittez le module de détourage ?")}
                       .join(kCr);
        if (shell::ShowMessage(text, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                               m_frame) == shell::AnswerNo)
            return false;
        if (!exists) m_creationCancelled = true;
    }
    // A tool still running is stopped and waited for before the window goes.
    m_closing = true;
    m_cancel = true;
    waitForTool();
    return true;
}

// ---- running tools ----

void CutoutSession::startTool(Job job, std::function<void(QImage)> apply, std::function<void()> stopped) {
    m_running = true;
    m_stopped = std::move(stopped);
    m_cancel = false;
    m_progress = 0;
    m_workerProgress = 0;
    m_apply = std::move(apply);
    auto progress = [this](int permille) {
        const int old = m_workerProgress.exchange(permille);
        if (permille / 10 != old / 10)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_running) return;
                    m_progress = m_workerProgress;
                    emit stateChanged();
                },
                Qt::QueuedConnection);
    };
    // A run already finished by waitForTool must not finish a later one.
    const quint64 run = ++m_runId;
    m_toolPending = true;
    m_worker->run([this, job = std::move(job), progress, run] {
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        m_toolResult = job(m_cancel, progress);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        m_toolSeconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == m_runId) toolFinished();
            },
            Qt::QueuedConnection);
    });
    emit stateChanged();
}

void CutoutSession::waitForTool() {
    toolFinished();
}

std::function<void()> CutoutSession::holdToolThread() {
    auto held = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    m_worker->run([until = held->get_future().share()] { until.wait(); });
    return [held, once] { std::call_once(*once, [&] { held->set_value(); }); };
}

void CutoutSession::toolFinished() {
    if (!m_toolPending) return;
    m_worker->wait();
    m_toolPending = false;
    std::optional<QImage> result = std::move(m_toolResult);
    m_toolResult.reset();
    auto apply = std::move(m_apply);
    m_apply = nullptr;
    auto stopped = std::move(m_stopped);
    m_stopped = nullptr;
    // What a stopped tool changed in place comes back first, so that the
    // undo below finds the pictures as they were.
    if (!result && stopped) stopped();
    if (m_closing) {
        m_running = false;
        return;
    }
    if (result) {
        QImage shownBefore = m_display;
        apply(*result);
        // After a keep-mode fill the author sees the kept regions, from which
        // an erase fill or an eraser stroke goes on: their copy is made ready
        // while the author looks, in the memory of the picture shown before
        // when nothing else holds it, so that step changes only the pixels
        // it changes. Else that picture is let go of at once: it may be the
        // level just pushed, whose memory its packing then reuses.
        const bool keptShown = m_display.cacheKey() != m_working.cacheKey();
        if (!keptShown) shownBefore = QImage();
        // The level just pushed gives its picture back while the author
        // looks at the result.
        m_undo.packAgainst(m_working);
        if (keptShown || firstKeepFillNext()) prepareNextStep(std::move(shownBefore));
        m_progress = 1000;
        m_running = false;
        emit stateChanged();
    } else {
        interruptCutout();
    }
}

void CutoutSession::interruptCutout() {
    m_running = false;
    undo();
    shell::ShowMessage(QStringLiteral("Le processus à été interrompu."), shell::ButtonsOk,
                       shell::IconExclamation, shell::kProgramTitle, m_frame);
    m_progress = 0;
    emit stateChanged();
}

} // namespace vellumo::presentation::zonetools
