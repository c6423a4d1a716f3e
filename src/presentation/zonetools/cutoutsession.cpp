#include "presentation/zonetools/cutoutsession.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <utility>

namespace vellumo::presentation::zonetools {

namespace {

QPoint Nearest(QPointF pos) {
    return QPoint(int(std::nearbyint(pos.x())), int(std::nearbyint(pos.y())));
}

const QString kCr = QStringLiteral("\r");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// What a tool running on the worker holds, and hands back when it ends.
struct CutoutSession::ToolRun {
    CutoutPictures pictures;
    CutoutLevel level;
    CutoutShape shape; // the preview's, when the tool shapes it
    bool shapes = false;
    bool done = false;
    bool takenBack = false; // by an Annuler while it ran: its result is dropped
    bool stopped = false;   // by a Stop before the window took it in: its result is dropped
};

namespace {

// Runs its act once, when the events posted before it, paints included, are done.
class AfterPaints : public QObject {
public:
    AfterPaints(QObject* owner, std::function<void()> act) : QObject(owner), m_act(std::move(act)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        std::function<void()> act = std::move(m_act);
        deleteLater();
        act();
        return true;
    }

private:
    std::function<void()> m_act;
};

} // namespace

void RunAfterPaints(QObject* owner, std::function<void()> act) {
    // A widget's paint is asked for at a low priority: this comes after it.
    QCoreApplication::postEvent(new AfterPaints(owner, std::move(act)), new QEvent(QEvent::User),
                                Qt::LowEventPriority - 1);
}

namespace {

// The thread the tools run on, kept between steps: a thread the system has
// just made waits for a processor behind those already running, where one
// that wakes takes its turn at once, and on a busy machine that wait was
// most of a short step's time.
KeptThreads& ToolWorker() {
    static KeptThreads worker(1, "Cut-out tool");
    return worker;
}

} // namespace

CutoutSharedState& cutoutShared() {
    static CutoutSharedState state;
    return state;
}

CutoutSession::CutoutSession(const CutoutOpening& opening, QObject* parent) : QObject(parent) {
    m_gate = opening.gate;
    m_paths = ZonePicturePathsFor(opening.workFolder, opening.title, opening.gate);
    m_pictureFile = opening.pictureFile;
    m_reference = ToCutoutPicture(opening.reference);
    m_outline = opening.outline;
    std::optional<QImage> zonePicture;
    if (m_paths) {
        if (const QString linked = ZonePictureFolderProblem(*m_paths); !linked.isEmpty()) {
            // Nothing is written through the link: the editor starts from the
            // reference picture, and a save is refused.
            shell::ShowMessage(linked, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               m_frame);
        } else if (!opening.gate || !opening.gate->ownWorkFolder()) {
            // Nothing of another's folder is read nor written, nor of a
            // folder no gate vouches for: the editor starts from the
            // reference picture, and a save is refused.
            m_foreignWorkFolder = opening.workFolder;
        } else {
            // Only this zone's own temporary files: the other zones' work
            // copies and the converter's files are none of the editor's
            // business.
            RemoveCutoutTempFiles(*m_paths);
            // Read only as the presentation's gate opened it.
            zonePicture = OpenZonePicture(*opening.gate, *m_paths);
        }
    }
    // The working picture is the editor's own, changed in place by every
    // step; the reference stays as the opener gave it.
    m_pictures.working = zonePicture ? *zonePicture : m_reference.copy();
    m_pictures.reference = m_reference;
    m_pictures.fromReference = !zonePicture || OnlyReferenceOrBlack(m_pictures.working, m_reference);
    m_size = m_pictures.working.size();
    m_shape.reshape(m_pictures.working);

    CutoutSharedState& shared = cutoutShared();
    if (shared.CutOutTolerance == 0) shared.CutOutTolerance = 30;
    setSliderPercent(ToleranceToSlider(shared.CutOutTolerance));
    shared.EraserSize = opening.eraserSlider;
    showCutoutMode();
    m_polygonAllowed = !opening.cutOutFirst && !m_outline.isEmpty();
    makeKeepBlankSoon();
}

// While a click would keep a region: the author who erases, cuts out or
// uses the eraser before keeping any region gives it back at that step.
bool CutoutSession::clickKeeps() const {
    return m_keep && m_contiguous && !m_eraser;
}

CutoutSession::~CutoutSession() {
    m_closing = true;
    m_cancel = true;
    if (m_workerEnded.valid()) m_workerEnded.wait();
}

// ---- modes and tolerance ----

void CutoutSession::switchKeepErase() {
    if (later([this] { switchKeepErase(); })) return;
    if (m_eraser) return;
    m_keep = !m_keep;
    showCutoutMode();
    blankFollowsMode();
    emit stateChanged();
}

void CutoutSession::setContiguous(bool on) {
    if (later([this, on] { setContiguous(on); })) return;
    m_contiguous = on;
    showCutoutMode();
    blankFollowsMode();
    emit stateChanged();
}

void CutoutSession::setEraserMode(bool on) {
    if (later([this, on] { setEraserMode(on); })) return;
    m_eraser = on;
    blankFollowsMode();
    emit stateChanged();
}

// A mode in which a click keeps no region gives back a blank no region was
// kept in yet, there and not in the next step: giving 48 MB back to the
// system costs the step that does it.
void CutoutSession::blankFollowsMode() {
    if (!clickKeeps()) dropUnusedBlank();
}

void CutoutSession::setTransparencyActive(bool on) {
    if (later([this, on] { setTransparencyActive(on); })) return;
    m_transparency = on;
    emit stateChanged();
}

int CutoutSession::tolerance() const {
    return cutoutShared().CutOutTolerance;
}

void CutoutSession::setSliderPercent(int percent) {
    if (later([this, percent] { setSliderPercent(percent); })) return;
    m_sliderPercent = std::clamp(percent, 0, 100);
    setToleranceText(QString::number(SliderToTolerance(m_sliderPercent)));
    emit stateChanged();
}

void CutoutSession::setToleranceText(const QString& text) {
    if (later([this, text] { setToleranceText(text); })) return;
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
    // What comes while a tool runs waits for its end: the commands keep
    // their states, so that none is refused meanwhile.
    c.undo = m_undoEnabled || m_running; // a running tool's step may be taken back
    c.stop = m_running;
    c.goButton = !m_contiguous && !m_eraser;
    c.polygon = m_polygonAllowed;
    c.contiguousBox = !m_eraser;
    c.tolerance = !m_eraser;
    return c;
}

// ---- colour ----

QRgb CutoutSession::chosenColour() const {
    return cutoutShared().ChosenColour;
}

void CutoutSession::colourChosen(std::optional<QRgb> colour) {
    if (later([this, colour] { colourChosen(colour); })) return;
    if (!colour) return;
    pickColour(*colour);
}

void CutoutSession::pickColour(QRgb colour) {
    if (m_colourPickState < 2) ++m_colourPickState;
    cutoutShared().ChosenColour = colour | 0xff000000u;
    emit stateChanged();
}

// ---- pictures ----

// After every change of the picture shown: the preview takes its shape from
// the changed parts while it is on (from the whole picture when it changed
// while the preview was off), and the surface redraws those parts.
void CutoutSession::pictureChanged(const QRegion& area, bool shaped) {
    if (area.isEmpty()) return;
    if (!m_transparency) {
        m_shapeStale = true;
    } else if (m_shapeStale) {
        reshapeAll();
        emit displayChanged(QRect());
        return;
    } else if (!m_stroking && !shaped) {
        for (const QRect& part : area)
            m_shape.reshape(display(), part);
    }
    for (const QRect& part : area)
        emit displayChanged(part);
}

void CutoutSession::reshapeAll() {
    m_shape.reshape(display());
    m_shapeStale = false;
}

bool CutoutSession::showsCheckerboard(QPoint pixel) const {
    const QImage& shown = display();
    if (!shown.rect().contains(pixel)) return true;
    return m_shape.size() == shown.size() ? m_shape.black(pixel.x(), pixel.y())
                                          : IsBlackPixel(shown.pixel(pixel));
}

namespace {

// After keep-mode fills the display holds the kept regions while the working
// picture still holds the picture they were taken from; the other tools go
// on from what the author sees, which becomes the working picture. Without
// a level the change is not kept (nothing to take it back to).
void AdoptKeptRegions(CutoutPictures& pictures, CutoutLevel* level) {
    if (pictures.display.isNull()) return;
    if (!level) {
        pictures.working = std::move(pictures.display);
        pictures.display = QImage();
        pictures.keepMask = QByteArray();
        return;
    }
    level->swapWorkingAndDisplay(pictures);
    level->replace(pictures, CutoutPictures::Display, QImage());
    level->replaceMask(pictures, QByteArray());
}

// The change a tool writes in the working picture, kept in its level.
BeforeWrite KeepWorking(CutoutPictures& pictures, CutoutLevel& level) {
    return [&pictures, &level](int y, int x1, int x2) {
        level.keepPixels(pictures, CutoutPictures::Working, y, x1, x2);
    };
}
BeforeWriteRows KeepWorkingRows(CutoutPictures& pictures, CutoutLevel& level) {
    return [&pictures, &level](const RowSpan* spans, int count) {
        level.keepRows(pictures, CutoutPictures::Working, spans, count);
    };
}
// The same for a tool that writes in place and tells the old pixels as bits.
KeptRowBits KeepWorkingBits(CutoutPictures& pictures, CutoutLevel& level) {
    return [&pictures, &level](const RowSpan* spans, const quint64* bits, int rowWords, int count) {
        level.keepRowBits(pictures, CutoutPictures::Working, spans, bits, rowWords, count);
    };
}

} // namespace

// ---- pointer and keys ----

void CutoutSession::stamp(QPointF pos) {
    const CutoutSharedState& shared = cutoutShared();
    CutoutLevel* level = m_undo.newest();
    const CutoutPictures::Part part =
        m_pictures.display.isNull() ? CutoutPictures::Working : CutoutPictures::Display;
    QImage& target = part == CutoutPictures::Working ? m_pictures.working : m_pictures.display;
    const QRect dirty =
        StampEraser(target, Nearest(pos), shared.EraserSize, shared.EraserShape, [&](int y, int x1, int x2) {
            if (level) level->keepPixels(m_pictures, part, y, x1, x2);
        });
    if (dirty.isEmpty()) return;
    m_strokeArea += dirty;
    // The stroke shows black until it ends; the preview is cut again then.
    emit displayChanged(dirty);
}

void CutoutSession::press(Qt::MouseButton button, QPointF pos) {
    if (later([this, button, pos] { press(button, pos); }, WaitingInput::Press)) return;
    const QPoint pixel = Nearest(pos);
    m_cursor = pixel;
    if (m_eraser) {
        // One level per stroke, written as the stroke goes.
        dropUnusedBlank();
        m_undo.push(CutoutLevel());
        m_undoEnabled = true;
        m_stroking = true;
        m_strokeArea = QRegion();
        m_eraserCursorVisible = true;
        if (button == Qt::LeftButton || button == Qt::RightButton) stamp(pos);
    }
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    // Where the preview shows the checkerboard the click lands on the
    // transparent background: the eraser works there, the pipette does not.
    if (!m_contiguous && button == Qt::LeftButton && !m_eraser && !showsCheckerboard(pixel))
        pickColour(m_pictures.working.pixel(pixel));
    emit stateChanged();
}

void CutoutSession::move(QPointF pos, Qt::MouseButtons held) {
    // Of moves in a row that come while a tool runs only the newest counts,
    // unless one of them may draw: that takes an eraser stroke under way or
    // a press waiting to start one.
    if (m_running && !m_waiting.empty() && m_waiting.back().kind == WaitingInput::Move &&
        !m_waiting.back().takenBack && !m_stroking &&
        std::none_of(m_waiting.begin(), m_waiting.end(),
                     [](const WaitingInput& input) { return input.kind == WaitingInput::Press; })) {
        m_waiting.back().act = [this, pos, held] { move(pos, held); };
        return;
    }
    if (later([this, pos, held] { move(pos, held); }, WaitingInput::Move)) return;
    m_cursor = Nearest(pos);
    const bool down = held & (Qt::LeftButton | Qt::RightButton);
    if (m_eraser) {
        m_eraserCursorVisible = true;
        if (down && m_stroking) stamp(pos);
    }
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    emit pointerMoved();
}

void CutoutSession::release(Qt::MouseButton button, QPointF pos) {
    if (later([this, button, pos] { release(button, pos); })) return;
    m_eraserCursorVisible = false;
    // The stroke, or the right button in any mode, makes what the author
    // sees the working picture; the change goes into the newest level.
    if (m_stroking || button == Qt::RightButton) AdoptKeptRegions(m_pictures, m_undo.newest());
    if (m_stroking) {
        m_stroking = false;
        pictureChanged(m_strokeArea);
    }
    if (button == Qt::RightButton) m_undoEnabled = true;
    cutoutShared().LoupeX = pos.x();
    cutoutShared().LoupeY = int(std::nearbyint(pos.y()));
    const QPoint seed = Nearest(pos);
    // Nor does a fill start on the checkerboard: in keep mode it would keep
    // the background and clear the zone.
    if (m_contiguous && button == Qt::LeftButton && !m_eraser && !showsCheckerboard(seed)) {
        pickColour(m_pictures.working.pixel(seed));
        if (m_keep)
            keepFill(seed);
        else
            eraseFill(seed);
    }
    emit stateChanged();
}

// The erase fill blackens its region in the working picture, which the kept
// regions become first; its level keeps the old colours of the runs taken.
void CutoutSession::eraseFill(QPoint seed) {
    m_undo.makeRoom();
    if (stepTakenBack()) return;
    CutoutLevel level;
    AdoptKeptRegions(m_pictures, &level);
    const int tolerance = cutoutShared().CutOutTolerance;
    runTool(
        std::move(level),
        [seed, tolerance](CutoutPictures& p, CutoutLevel& l, const CutoutRun& run) {
            return EraseContiguous(p.working, seed, tolerance, run, KeepWorking(p, l)).has_value();
        },
        true);
}

// The keep fill marks its region in the mask of the regions kept and shows
// it in the display, giving the preview its shape as it goes; the first
// region kept starts a black display and an empty mask, which its level
// simply drops again. The mask, a fifth of a picture, is made by that fill
// (a few milliseconds), so that a session that keeps nothing never holds it.
void CutoutSession::keepFill(QPoint seed) {
    m_undo.makeRoom();
    if (stepTakenBack()) return;
    const int tolerance = cutoutShared().CutOutTolerance;
    m_blankUsed = true;
    QImage blank;
    QByteArray blankMask;
    if (m_pictures.keepMask.isEmpty() && m_blankDisplay.size() == m_pictures.working.size()) {
        blank = std::exchange(m_blankDisplay, QImage());
        blankMask = std::exchange(m_blankMask, QByteArray());
    }
    runTool(
        CutoutLevel(),
        [seed, tolerance, blank = std::move(blank),
         blankMask = std::move(blankMask)](CutoutPictures& p, CutoutLevel& l, const CutoutRun& run) mutable {
            if (p.keepMask.isEmpty()) {
                // The regions a fill taken back left in the blank go first.
                if (!blankMask.isEmpty()) BlackenKeptRegions(blank, blankMask);
                if (blank.isNull()) blank = NewBlackPicture(p.working.size());
                if (blankMask.isEmpty()) blankMask = NewCutoutMask(p.working.size());
                l.replace(p, CutoutPictures::Display, std::move(blank));
                l.replaceMask(p, std::move(blankMask));
                l.addArea(p.working.rect());
                if (run.shape && run.shape->size() == p.display.size())
                    for (int y = 0; y < p.display.height(); ++y)
                        run.shape->setBlack(y, 0, p.display.width() - 1);
            }
            const auto before = [&](int y, int x1, int x2) {
                l.keepPixels(p, CutoutPictures::Display, y, x1, x2);
                l.keepMask(p, y, x1, x2);
            };
            return KeepContiguous(p.working, seed, tolerance, p.keepMask, p.display, run, before).has_value();
        },
        true);
}

void CutoutSession::moveVirtualCursor(int dx, int dy) {
    if (later([this, dx, dy] { moveVirtualCursor(dx, dy); })) return;
    const QRect area(QPoint(0, 0), m_size);
    if (area.isEmpty()) return;
    m_cursor = QPoint(std::clamp(m_cursor.x() + dx, area.left(), area.right()),
                      std::clamp(m_cursor.y() + dy, area.top(), area.bottom()));
    move(m_cursor, Qt::NoButton);
}

void CutoutSession::clickAtVirtualCursor() {
    if (later([this] { clickAtVirtualCursor(); })) return;
    const QPoint at = m_cursor;
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
}

// ---- commands ----

bool CutoutSession::save() {
    // Saved once the tool has ended; false till then.
    if (later([this] { save(); })) return false;
    if (m_transparency) reshapeAll();
    emit displayChanged(QRect());
    const QString name = m_paths ? m_paths->fileName() : QString();
    ZonePictureSave result;
    if (m_paths && !m_foreignWorkFolder.isEmpty())
        result.error = QStringLiteral("L'image %1 n'a pas pu être enregistrée.").arg(name) + kCr +
                       shell::ForeignWorkFolderText(m_foreignWorkFolder);
    else if (m_paths)
        result = SaveZonePicture(display(), *m_paths);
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

// The original comes back with no level of its own: the newest level takes
// the change, so that Annuler still gives back the picture before its step.
void CutoutSession::reinitialise() {
    if (later([this] { reinitialise(); })) return;
    CutoutLevel* level = m_undo.newest();
    if (!m_pictures.display.isNull()) {
        if (level) {
            level->replace(m_pictures, CutoutPictures::Display, QImage());
            level->replaceMask(m_pictures, QByteArray());
        } else {
            m_pictures.display = QImage();
            m_pictures.keepMask = QByteArray();
        }
    }
    CopyInto(m_pictures.working, m_reference, [&](int y, int x1, int x2) {
        if (level) level->keepPixels(m_pictures, CutoutPictures::Working, y, x1, x2);
    });
    // Every pixel is the reference's now, unless the zone picture had another size.
    const bool fromReference = m_pictures.working.size() == m_reference.size();
    if (level) {
        level->addArea(m_pictures.working.rect());
        level->setFromReference(m_pictures, fromReference);
    } else {
        m_pictures.fromReference = fromReference;
    }
    // The restored picture always reshapes the preview.
    reshapeAll();
    emit displayChanged(QRect());
    shell::ShowMessage(QStringLiteral("L'image originale a été restaurée."), shell::ButtonsOk,
                       shell::IconInformation, shell::kProgramTitle, m_frame);
    emit stateChanged();
}

bool CutoutSession::loadPicture(const QString& path) {
    // Held, asked about and checked where the dialog hands it over: what is
    // shown, and saved, is read from the file held.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(m_gate, path, m_frame, &problem);
    if (!choice.mayRead()) {
        if (!problem.isEmpty())
            shell::ShowMessage(problem, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               m_frame);
        return false;
    }
    return loadHeldPicture(choice);
}

bool CutoutSession::loadHeldPicture(const shell::HeldChoice& choice) {
    // Loaded once the tool has ended; false till then.
    if (later([this, choice] { loadHeldPicture(choice); })) return false;
    const std::unique_ptr<QFile> file = choice.open();
    const auto loaded = file ? LoadPictureForSurface(*file, choice.chosen(), m_size) : std::nullopt;
    if (!loaded) return false;
    // The loaded picture becomes the working picture too, so that the tools
    // go on from it; an undo level brings back the one it replaced.
    CutoutLevel level;
    if (!m_pictures.display.isNull()) {
        level.replace(m_pictures, CutoutPictures::Display, QImage());
        level.replaceMask(m_pictures, QByteArray());
    }
    level.replace(m_pictures, CutoutPictures::Working, *loaded);
    level.setFromReference(m_pictures, OnlyReferenceOrBlack(m_pictures.working, m_reference));
    level.addArea(QRect(QPoint(0, 0), m_size));
    m_undo.push(std::move(level));
    m_undoEnabled = true;
    pictureChanged(QRect(QPoint(0, 0), m_size));
    emit stateChanged();
    return true;
}

bool CutoutSession::takeBack(CutoutLevel& level) {
    // The preview takes its shape from each span given back while its bytes
    // are at hand, when the picture shown stays the same picture.
    const bool shapes = m_transparency && !m_shapeStale && level.changedBytesOnly();
    const CutoutPictures::Part shown =
        m_pictures.display.isNull() ? CutoutPictures::Working : CutoutPictures::Display;
    const auto gaveBack = [&](CutoutPictures::Part part, int y, int x1, int x2, const uchar* bits) {
        if (part != shown) return;
        if (bits)
            m_shape.reshapeSpan(bits, y, x1, x2);
        else
            m_shape.reshapeSpan(display(), y, x1, x2);
    };
    CutoutLevel::ReplacedShown replaced;
    level.undo(m_pictures, shapes ? CutoutLevel::GaveBack(gaveBack) : CutoutLevel::GaveBack(), &replaced);
    keepReplacedShown(replaced);
    return shapes;
}

// The display and the mask of a first keep fill taken back, held by the
// session alone, become the blank the next first keep fill starts from;
// the display is black but where the mask is set.
void CutoutSession::keepReplacedShown(CutoutLevel::ReplacedShown& replaced) {
    if (!m_blankDisplay.isNull() || replaced.display.size() != m_size || !replaced.display.isDetached() ||
        replaced.keepMask.size() != qsizetype(m_size.width()) * m_size.height() ||
        !replaced.keepMask.isDetached())
        return;
    m_blankDisplay = std::move(replaced.display);
    m_blankMask = std::move(replaced.keepMask);
}

void CutoutSession::undo() {
    if (m_running) {
        // The newest step asked for is taken back at once: the running one
        // (it has shown nothing yet), or the one the newest waiting input
        // would start. After a stop, or after another Annuler, it waits.
        if (m_waiting.empty() && !m_run->takenBack && !m_run->stopped && !m_closing) {
            m_run->takenBack = true;
            // Its result is dropped; it runs on only where the preview must
            // hear of it as of a step shown and taken back.
            if (!previewHearsOfChanges()) m_cancel = true;
            m_undoEnabled = m_undo.levels() > 0;
            m_progress = 0;
            emit stateChanged();
        } else if (!m_waiting.empty() && m_waiting.back().act && !m_waiting.back().takenBack) {
            m_waiting.back().takenBack = true;
        } else {
            m_waiting.push_back({});
        }
        return;
    }
    if (m_stroking || m_undo.levels() == 0) return;
    CutoutLevel level = m_undo.pop();
    const QRect area = level.area();
    const bool shapes = takeBack(level);
    if (m_undo.levels() == 0) m_undoEnabled = false;
    pictureChanged(area, shapes);
    m_progress = 0;
    emit stateChanged();
}

void CutoutSession::stop() {
    // Stop acts at once on the running step, which is then dropped even if
    // it has ended meanwhile: the window has not shown it yet. Which step a
    // waiting Annuler takes back is known only once the input before it is
    // honoured; one of them may be meant for the running step, so that a
    // Stop after them waits its turn like the rest, and finds nothing left
    // to stop, as when given one at a time. So does a Stop that finds the
    // step stopped or taken back already.
    if (m_running) {
        const bool annulerWaits =
            std::any_of(m_waiting.begin(), m_waiting.end(),
                        [](const WaitingInput& input) { return !input.act || input.takenBack; });
        if (m_run->takenBack || m_run->stopped || m_closing || annulerWaits) {
            m_waiting.push_back({[this] { stop(); }});
            return;
        }
        m_run->stopped = true;
        m_cancel = true;
    }
    m_progress = 0;
    emit stateChanged();
}

void CutoutSession::go() {
    if (later([this] { go(); })) return;
    if (m_colourPickState < 2) {
        shell::ShowMessage(QStringLiteral("Vous devez choisir une couleur."), shell::ButtonsOk,
                           shell::IconExclamation, shell::kProgramTitle, m_frame);
        return;
    }
    m_undo.makeRoom();
    if (stepTakenBack()) return;
    CutoutLevel level;
    AdoptKeptRegions(m_pictures, &level);
    const QRgb colour = chosenColour();
    const int tolerance = cutoutShared().CutOutTolerance;
    const bool keep = m_keep;
    runTool(
        std::move(level),
        [=](CutoutPictures& p, CutoutLevel& l, const CutoutRun& run) {
            // A picture of the reference's pixels and black is cut in place.
            if (p.fromReference)
                return ColourCutoutMarked(p.working, colour, tolerance, keep, run, KeepWorkingBits(p, l));
            return ColourCutout(p.working, colour, tolerance, keep, run, KeepWorkingRows(p, l));
        },
        true);
}

void CutoutSession::polygonCutout() {
    if (later([this] { polygonCutout(); })) return;
    if (!m_polygonAllowed) return;
    m_undo.makeRoom();
    if (stepTakenBack()) return;
    // The cut starts from the reference picture: the kept regions go.
    CutoutLevel level;
    if (!m_pictures.display.isNull()) {
        level.replace(m_pictures, CutoutPictures::Display, QImage());
        level.replaceMask(m_pictures, QByteArray());
        level.addArea(QRect(QPoint(0, 0), m_size));
    }
    const QImage source = m_reference;
    const QPolygon outline = m_outline;
    runTool(
        std::move(level),
        [=](CutoutPictures& p, CutoutLevel& l, const CutoutRun& run) {
            // A working picture of another size (a zone picture saved so)
            // takes the reference's, black.
            if (p.working.size() != source.size()) {
                QImage black = NewCutoutPicture(source.size());
                black.fill(qRgb(0, 0, 0));
                l.replace(p, CutoutPictures::Working, std::move(black));
                l.addArea(p.working.rect());
            }
            const bool cut =
                p.fromReference && p.working.size() == p.reference.size()
                    ? PolygonCutoutMarked(p.working, p.reference, outline, run, KeepWorkingBits(p, l))
                    : PolygonCutout(p.working, source, outline, run, KeepWorkingRows(p, l));
            if (!cut) return false;
            // The reference's pixels inside the outline, black around it.
            l.setFromReference(p, true);
            return true;
        },
        true);
}

bool CutoutSession::leave() {
    if (!m_saved) {
        // Looked for in img as the working folder held leads to it, never
        // by its name: what lies where a link leads is no picture of the zone.
        const QString bare = shell::BareFileName(m_pictureFile);
        const bool exists =
            m_paths && !bare.isEmpty() && m_paths->work.sub(QStringLiteral("img")).hasFile(bare);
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
    // A tool still running is stopped and waited for before the window
    // goes, and what waited for it is dropped.
    m_closing = true;
    m_cancel = true;
    m_waiting.clear();
    waitForTool();
    return true;
}

// ---- running tools ----

void CutoutSession::dropUnusedBlank() {
    if (m_blankUsed) return;
    m_blankDisplay = QImage();
    m_blankMask = QByteArray();
}

void CutoutSession::runTool(CutoutLevel level, Job job, bool shapesPreview) {
    dropUnusedBlank();
    m_run = std::make_unique<ToolRun>();
    m_run->pictures = std::move(m_pictures);
    m_pictures = CutoutPictures();
    m_run->level = std::move(level);
    // The preview takes the shape of the tool's picture from the tool, as
    // it writes it, when it would take it afterwards.
    m_run->shapes = shapesPreview && m_transparency && !m_shapeStale;
    if (m_run->shapes) std::swap(m_shape, m_run->shape);
    m_running = true;
    m_cancel = false;
    m_run->takenBack = std::exchange(m_runTakenBack, false);
    m_progress = 0;
    m_workerProgress = 0;
    auto progress = [this](int permille) {
        const int old = m_workerProgress.exchange(permille);
        if (permille / 10 != old / 10)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A stopped tool's bar stays empty.
                    if (!m_running || m_cancel || m_run->takenBack) return;
                    m_progress = m_workerProgress;
                    emit stateChanged();
                },
                Qt::QueuedConnection);
    };
    // A run already finished by waitForTool must not finish a later one.
    const quint64 id = ++m_runId;
    ToolRun* run = m_run.get();
    auto ended = std::make_shared<std::promise<void>>();
    m_workerEnded = ended->get_future();
    ToolWorker().start([this, run, job = std::move(job), progress, id, ended]() mutable {
        run->done = job(run->pictures, run->level,
                        CutoutRun{&m_cancel, progress, run->shapes ? &run->shape : nullptr});
        // What the job holds (pictures shared with the session) goes before
        // the session hears the run ended.
        job = {};
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (id == m_runId) toolFinished();
            },
            Qt::QueuedConnection);
        ended->set_value();
    });
    emit stateChanged();
}

void CutoutSession::waitForTool() {
    while (m_running)
        toolFinished();
}

bool CutoutSession::later(std::function<void()> act, WaitingInput::Kind kind) {
    if (!m_running) return false;
    m_waiting.push_back({std::move(act), false, kind});
    return true;
}

// In order, until one of them starts a tool: the rest wait for that one.
void CutoutSession::honourWaitingInput() {
    while (!m_running && !m_waiting.empty()) {
        WaitingInput input = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!input.act) {
            undo();
            continue;
        }
        m_takeBackNextStep = input.takenBack;
        input.act();
        // It started no step: its Annuler acts now, in its turn.
        if (std::exchange(m_takeBackNextStep, false)) undo();
    }
}

bool CutoutSession::stepTakenBack() {
    if (!m_takeBackNextStep) return false;
    m_takeBackNextStep = false;
    // Where the preview must hear of the step as of one shown and taken
    // back, it runs, and its result is dropped when it ends.
    if (previewHearsOfChanges()) {
        m_runTakenBack = true;
        return false;
    }
    // As after the step and its Annuler: the level it would have pushed is
    // gone again, and the progress bar is empty.
    m_undoEnabled = m_undo.levels() > 0;
    m_progress = 0;
    emit stateChanged();
    return true;
}

bool CutoutSession::previewHearsOfChanges() const {
    // Off, a change leaves it to be shaped anew once it is on again; on but
    // out of date, a change shapes it anew.
    return m_transparency == m_shapeStale;
}

void CutoutSession::toolFinished() {
    if (!m_workerEnded.valid()) return;
    m_workerEnded.get();
    ++m_runId;
    std::unique_ptr<ToolRun> run = std::move(m_run);
    m_pictures = std::move(run->pictures);
    if (run->shapes) std::swap(m_shape, run->shape);
    m_running = false;
    if (!run->done || run->takenBack || run->stopped) {
        // A stopped tool, or one an Annuler took back, is taken back as an
        // undo would: its level holds what it wrote, and the rows it shaped
        // take their shape back. The picture shown never left the one
        // before it.
        const bool changed = !run->level.area().isEmpty();
        if (run->shapes) {
            if (!takeBack(run->level)) reshapeAll();
        } else {
            CutoutLevel::ReplacedShown replaced;
            run->level.undo(m_pictures, {}, &replaced);
            keepReplacedShown(replaced);
        }
        if (m_closing) return;
        if (run->takenBack) {
            // The preview as after the step shown and its Annuler.
            if (changed && previewHearsOfChanges()) pictureChanged(QRect(QPoint(0, 0), m_size));
            m_undoEnabled = m_undo.levels() > 0;
            m_progress = 0;
            emit stateChanged();
        } else {
            interruptCutout();
        }
        honourWaitingInput();
        makeKeepBlankSoon();
        return;
    }
    if (m_closing) return;
    const QRect area = run->level.area();
    m_undo.push(std::move(run->level));
    m_undoEnabled = true;
    // An Annuler that came meanwhile takes the step back before it is shown.
    if (m_waiting.empty() || m_waiting.front().act) pictureChanged(area, run->shapes);
    m_progress = 1000;
    emit stateChanged();
    honourWaitingInput();
    makeKeepBlankSoon();
}

// Once the input that waited and the paint of the picture have been seen
// to: a keep fill that comes before finds no blank and makes its own.
void CutoutSession::makeKeepBlankSoon() {
    if (!m_blankDisplay.isNull() || !(clickKeeps() || m_blankUsed)) return;
    RunAfterPaints(this, [this] {
        if (m_running || m_closing || !m_pictures.keepMask.isEmpty() || !(clickKeeps() || m_blankUsed) ||
            !m_blankDisplay.isNull() || m_size.isEmpty())
            return;
        m_blankDisplay = NewBlackPicture(m_size);
    });
}

void CutoutSession::interruptCutout() {
    shell::ShowMessage(QStringLiteral("Le processus à été interrompu."), shell::ButtonsOk,
                       shell::IconExclamation, shell::kProgramTitle, m_frame);
    m_progress = 0;
    emit stateChanged();
}

} // namespace vellumo::presentation::zonetools
