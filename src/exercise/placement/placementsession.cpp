#include "exercise/placement/placementsession.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisemedia.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/fixedtext.h"
#include "exercise/project/pictureimport.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace vellumo::exercise::placement {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kVrai = QStringLiteral("Vrai");
const QString kFaux = QStringLiteral("Faux");
constexpr int kPictureBound = 200;

bool Ask(const QString& question, const std::function<QRect()>& frame) {
    return shell::ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                              frame ? frame() : QRect()) == shell::AnswerYes;
}

// The step that keeps [low, high] inside [0, limit]: a step that would cross
// an edge of the canvas is not taken.
int BoundedStep(double low, double high, int step, int limit) {
    if (step < 0) return low + step >= 0 ? step : 0;
    if (step > 0) return high + step <= limit ? step : 0;
    return 0;
}

// The shift that brings [low, high] inside [0, limit]; one wider than the
// picture starts at 0. A place outside the picture (an older file) comes
// inside at its first move, never passing through -1, the "no place" mark.
double ShiftInside(double low, double high, int limit) {
    if (low < 0 || high - low > limit) return -low;
    if (high > limit) return limit - high;
    return 0;
}

// What one step of a key or a pad moves [low, high] by, on one axis, for a
// place and a fixed object alike: whatever lies outside the picture comes
// inside first; then a step that would leave it is not taken.
double StepWithin(double low, double high, int step, int limit) {
    const double inside = ShiftInside(low, high, limit);
    return inside != 0 ? inside : BoundedStep(low, high, step, limit);
}

// Where a box of size whose corner is asked at corner lies: whole on the
// picture, leaning on the edge it would cross, by the rule a place follows.
QPointF CornerInside(QPointF corner, QSizeF size, QSize canvas) {
    return {corner.x() + ShiftInside(corner.x(), corner.x() + size.width(), canvas.width()),
            corner.y() + ShiftInside(corner.y(), corner.y() + size.height(), canvas.height())};
}

// Where a new fixed object's box of size starts: the first spot, row by row,
// that nothing drawn covers. On a picture too full for one, the objects are
// staggered by the count of those before (earlier), as windows cascade, so
// that a new one never sits exactly on the last; whole on the picture in
// either case.
QPointF FreeSpot(QSizeF size, QSize canvas, const std::vector<QRectF>& covering, int earlier) {
    const auto free = [&](QPointF at) {
        const QRectF box(at, size);
        return std::none_of(covering.begin(), covering.end(),
                            [&](const QRectF& r) { return r.intersects(box); });
    };
    constexpr int kStep = 4;
    for (double y = 0; y + size.height() <= canvas.height(); y += kStep)
        for (double x = 0; x + size.width() <= canvas.width(); x += kStep)
            if (free({x, y})) return {x, y};
    constexpr int kStagger = 12;
    // Each step differs from the one before, also where the room left is
    // narrower than a step.
    const auto staggered = [&](double room) {
        if (room < 1) return 0.0;
        const int span = static_cast<int>(room) + 1;
        return static_cast<double>(earlier * std::min(kStagger, span - 1) % span);
    };
    return CornerInside(
        {staggered(canvas.width() - size.width()), staggered(canvas.height() - size.height())}, size, canvas);
}

} // namespace

QString IntruderNote() {
    return QStringLiteral("Non intégré à l'exercice (considéré comme \"intrus\").");
}

QString TooSmallQuestion() {
    return QStringLiteral("Les dimensions du cadre") + kCrLf +
           QStringLiteral(" de référence pour cet objet ") + kCrLf +
           QStringLiteral("semblent trop réduites.") + kCrLf + kCrLf +
           QStringLiteral("Souhaitez vous définir une zone") + kCrLf +
           QStringLiteral("correspondant à la taille de l'image ?");
}

QString DeletePlaceQuestion() {
    return QStringLiteral("Voulez-vous supprimer l'emplacement de cet item ?");
}

QString DeleteFixedQuestion() {
    return QStringLiteral("Voulez-vous supprimer cet item ?");
}

QString KeepPlacesQuestion() {
    return QStringLiteral("Les emplacements ont été modifiés.") + kCrLf +
           QStringLiteral("Souhaitez-vous les enregistrer\u00A0?");
}

QString PlacementHelpText() {
    static const char* const lines[] = {
        "Le cadre \"Objets mobiles\" concerne les objets que l'utilisateur devra placer sur le fond de page.",
        "",
        "Cliquer sur l'un des items de la liste pour le sélectionner. Tracez ensuite un rectangle",
        "de sélection sur l'image en maintenant le bouton gauche de la souris enfoncé pour sélectionner",
        "la portion d'image où cet objet devra être placé.",
        "Tenez compte de la taille de l'objet et laissez une marge d'erreur en sélectionnant une zone plus "
        "large.",
        "",
        "Pour visualiser l'emplacement d'un objet,cliquez sur un item de la liste et maintenez le bouton de "
        "la "
        "souris enfoncé.",
        "",
        "Pour supprimer la zone sélectionnée pour un objet, cliquez sur un item de la liste et appuyez sur "
        "la "
        "touche \"Suppr\".",
        "",
        "Attention ! Un objet dont l'emplacement n'est pas précisé est considéré comme un \"intrus\"",
        "qui ne doit pas être placé sur l'image dans l'exercice.",
        "",
        "Le cadre \"Objets fixes\" concerne les objets qui font partie intégrante de la page.",
        "",
        "Pour positionner un objet sur la page, il suffit de cliquer sur son emplacement.",
        "Pour un réglage plus précis, utiliser les touches de déplacement comme pour les objets mobiles.",
        "Il est possible de modifier un  texte en double-cliquant sur l'item concerné.",
        "N.B. : Il n'est pas possible de redimensionner ou de modifier un objet média fixe.",
        "",
        "Les touches de direction de clavier permettent le redimensionnement et le déplacement des "
        "emplacements.",
        "CTRL + touches de direction pour déplacer. CTRL + MAJ + touches de direction pour modifier les "
        "dimensions.",
        "",
        "Afin d'afficher le bouton de vérification sur la page Web, n'oubliez pas de cocher la case "
        "\"Affichage "
        "du bouton de vérification\".",
        "N'oubliez pas de cocher la case \"Contours des emplacements\" si vous souhaitez indiquer à "
        "l'utilisateur "
        "les emplacements des objets.",
    };
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + kCrLf;
    return text;
}

PlacementSession::PlacementSession(ExerciseProject& project, QSize canvas, std::vector<QSize> objectSizes)
    : m_project(project), m_canvas(canvas), m_sizes(std::move(objectSizes)) {
    m_sizes.resize(kMaxObjects);
    m_checkVerif = project.Verif == kVrai;
    m_checkPlacement = project.Placement == kVrai;
    for (const MobileObject& object : project.MobileObjects)
        m_names << object.Name;
    m_places = LoadPlaceLists(project.PlacesX, project.PlacesY);
    m_storedPlaces = StorePlaceLists(m_places, static_cast<int>(m_names.size()));
    for (const FixedObject& object : project.FixedObjects)
        m_fixedRows << FixedListRow(object);
    showMobileObjects();
}

QRectF PlacementSession::objectRect(int i) const {
    return QRectF(m_positions[static_cast<std::size_t>(i)], QSizeF(m_sizes[static_cast<std::size_t>(i)]));
}

std::optional<QRectF> PlacementSession::placeBox(int i) const {
    const PlaceTexts& p = m_places[static_cast<std::size_t>(i)];
    const auto l = WholeValue(p.left), t = WholeValue(p.top), r = WholeValue(p.right),
               b = WholeValue(p.bottom);
    if (!l || !t || !r || !b || !HasPlace(p)) return std::nullopt;
    return QRectF(QPointF(*l, *t), QPointF(*r, *b));
}

QPointF PlacementSession::centredInPlace(int i) const {
    const auto k = static_cast<std::size_t>(i);
    const PlaceTexts& p = m_places[k];
    return QPointF((LeadingValue(p.left) + LeadingValue(p.right)) / 2 - m_sizes[k].width() / 2.0,
                   (LeadingValue(p.top) + LeadingValue(p.bottom)) / 2 - m_sizes[k].height() / 2.0);
}

QRectF PlacementSession::fixedBox(int f) const {
    if (f < 0 || f >= m_project.FixedObjects.size()) return {};
    // Even a header is read only when the gate lets the file be read.
    const MeasurePicture measure = [this](const QString& path) {
        const shell::OpenedFile file = m_project.FileGate.open(path);
        return file ? FixedPictureFileSize(*file) : QSize();
    };
    return FixedItemBox(FixedItemFor(m_project.strFolderName, m_project.FixedObjects[f], measure));
}

void PlacementSession::showMobileObjects() {
    for (int i = 0; i < kMaxObjects; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!display(Display::Objects) || i >= m_names.size() || !HasPlace(m_places[k])) {
            m_shown[k] = false;
            continue;
        }
        m_positions[k] = centredInPlace(i);
        m_shown[k] = true;
    }
    showContours();
}

void PlacementSession::showContours() {
    for (int i = 0; i < kMaxObjects; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!display(Display::Contours)) {
            m_frameShown[k] = false;
            continue;
        }
        m_frames[k] = objectRect(i);
        m_frameShown[k] = i < m_names.size() && HasPlace(m_places[k]);
    }
}

void PlacementSession::showSelectedPlace(bool ask) {
    if (m_object < 0 || m_object >= m_names.size()) return;
    PlaceTexts& p = row(m_object);
    const QString* texts[4] = {&p.left, &p.top, &p.right, &p.bottom};
    for (int e = 0; e < 4; ++e)
        if (const auto v = WholeValue(*texts[e])) m_placeRect[static_cast<std::size_t>(e)] = *v;
    m_labels.status = QStringLiteral("Objet sélectionné :");
    m_labels.name = m_names[m_object];
    m_labels.nameShown = true;
    if (!HasPlace(p)) {
        m_labels.valuesShown = false;
        m_labels.intruderShown = true;
        m_labels.warningShown = false;
        return;
    }
    const auto showValues = [this] {
        m_labels.left = PlaceNumberText(m_placeRect[0]);
        m_labels.top = PlaceNumberText(m_placeRect[1]);
        m_labels.right = PlaceNumberText(m_placeRect[2]);
        m_labels.bottom = PlaceNumberText(m_placeRect[3]);
        m_labels.valuesShown = true;
        m_labels.intruderShown = false;
    };
    showValues();
    const QSizeF contour = m_frames[static_cast<std::size_t>(m_object)].size();
    const bool tooSmall = m_placeRect[2] - m_placeRect[0] < contour.width() ||
                          m_placeRect[3] - m_placeRect[1] < contour.height();
    m_labels.warningShown = tooSmall;
    if (!tooSmall || !ask) return;
    if (beforeQuestion) beforeQuestion();
    if (!Ask(TooSmallQuestion(), frame)) return;
    // The picture's own frame, inside the picture: near an edge it leans on
    // that edge instead of leaving the picture.
    const QRectF picture = objectRect(m_object);
    const double width = std::min(std::floor(picture.width()), double(m_canvas.width()));
    const double height = std::min(std::floor(picture.height()), double(m_canvas.height()));
    const double left = std::clamp(std::floor(picture.left()), 0.0, m_canvas.width() - width);
    const double top = std::clamp(std::floor(picture.top()), 0.0, m_canvas.height() - height);
    m_placeRect = {left, top, left + width, top + height};
    p.left = PlaceNumberText(m_placeRect[0]);
    p.top = PlaceNumberText(m_placeRect[1]);
    p.right = PlaceNumberText(m_placeRect[2]);
    p.bottom = PlaceNumberText(m_placeRect[3]);
    showValues();
    m_labels.warningShown = false;
}

// ---- Lists

void PlacementSession::pressObjectList(int r) {
    if (r < 0 || r >= m_names.size()) return;
    m_object = r;
    m_fixed = -1;
    const auto k = static_cast<std::size_t>(r);
    if (display(Display::Objects) && HasPlace(m_places[k])) {
        m_positions[k] = centredInPlace(r);
        m_shown[k] = true;
    }
    m_highlight = Highlight::List;
    showSelectedPlace(false);
}

void PlacementSession::releaseObjectList() {
    drawPlaces();
}

void PlacementSession::spaceInObjectList() {
    if (m_object >= 0) m_highlight = Highlight::List;
}

void PlacementSession::keyUpInObjectList(int key) {
    if (key == Qt::Key_Space) m_highlight = Highlight::None;
    showSelectedPlace(false);
    drawPlaces();
}

void PlacementSession::pressFixedList(int r) {
    if (r < 0 || r >= m_project.FixedObjects.size()) return;
    m_fixed = r;
    m_object = -1;
    m_framedFixed = r;
    describeFixed();
}

void PlacementSession::describeFixed() {
    if (m_object >= 0 || m_fixed < 0 || m_fixed >= m_fixedRows.size()) return;
    // A fixed object has no place: the band names it alone.
    m_labels.status = QStringLiteral("Objet fixe sélectionné\u00A0:");
    m_labels.name = m_fixedRows[m_fixed].simplified();
    m_labels.nameShown = true;
    m_labels.valuesShown = false;
    m_labels.intruderShown = false;
    m_labels.warningShown = false;
}

void PlacementSession::releaseFixedList() {
    m_framedFixed = -1;
}

void PlacementSession::setSelection(int object, int fixed) {
    m_object = object >= 0 && object < m_names.size() ? object : -1;
    m_fixed = fixed >= 0 && fixed < m_project.FixedObjects.size() ? fixed : -1;
    describeFixed();
}

void PlacementSession::clearSelections() {
    m_fixed = -1;
    m_object = -1;
    m_framedFixed = -1;
}

// ---- Canvas

void PlacementSession::pressCanvas(QPointF at, bool left) {
    if (!left) return;
    if (m_object >= 0) {
        m_dragging = true;
        m_dragStart = at;
        m_band = QRectF(at, at);
        drawPlaces();
    }
    if (m_fixed >= 0 && m_fixed < m_project.FixedObjects.size()) {
        // The object's corner goes under the pointer, and the whole object
        // stays on the picture: near an edge it leans on that edge.
        const QPointF corner = CornerInside(at.toPoint(), fixedBox(m_fixed).size(), m_canvas);
        FixedObject& object = m_project.FixedObjects[m_fixed];
        object.X = PlaceNumberText(corner.x());
        object.Y = PlaceNumberText(corner.y());
    }
}

void PlacementSession::moveCanvas(QPointF at, bool leftOnly) {
    if (!leftOnly || !m_dragging) return;
    m_band = QRectF(m_dragStart, at).normalized();
}

void PlacementSession::releaseCanvas(QPointF at, bool left) {
    if (!left || m_object < 0) return;
    const QRectF band = QRectF(m_dragStart, at).normalized();
    // Whole pixels, limited to the canvas.
    const auto limit = [](double v, int high) {
        return std::clamp(static_cast<int>(std::nearbyint(v)), 0, high);
    };
    const int w = m_canvas.width(), h = m_canvas.height();
    row(m_object) = {QString::number(limit(band.left(), w)), QString::number(limit(band.top(), h)),
                     QString::number(limit(band.right(), w)), QString::number(limit(band.bottom(), h))};
    m_dragging = false;
    m_band = QRectF();
    drawPlaces();
    if (display(Display::Objects)) showMobileObjects();
    showSelectedPlace(true);
}

// ---- Keys and pads

void PlacementSession::movePlace(int dx, int dy) {
    PlaceTexts& p = row(m_object);
    // An object without a place gets none from a step.
    if (!HasPlace(p)) return;
    const auto l = WholeValue(p.left), t = WholeValue(p.top), r = WholeValue(p.right),
               b = WholeValue(p.bottom);
    if (dx != 0 && l && r) {
        const double step = StepWithin(*l, *r, dx, m_canvas.width());
        p.left = PlaceNumberText(*l + step);
        p.right = PlaceNumberText(*r + step);
    }
    if (dy != 0 && t && b) {
        const double step = StepWithin(*t, *b, dy, m_canvas.height());
        p.top = PlaceNumberText(*t + step);
        p.bottom = PlaceNumberText(*b + step);
    }
}

void PlacementSession::resizePlace(int dw, int dh) {
    PlaceTexts& p = row(m_object);
    if (!HasPlace(p)) return;
    const auto grow = [](QString& far, const QString& nearText, int step, int limit) {
        const auto hi = WholeValue(far);
        const auto lo = WholeValue(nearText);
        if (!hi || !lo) return;
        if (step < 0 && *hi - *lo > 0) far = PlaceNumberText(*hi - 1);
        if (step > 0 && *hi + 1 <= limit) far = PlaceNumberText(*hi + 1);
    };
    if (dw != 0) grow(p.right, p.left, dw, m_canvas.width());
    if (dh != 0) grow(p.bottom, p.top, dh, m_canvas.height());
}

void PlacementSession::moveFixed(int dx, int dy) {
    if (m_fixed < 0 || m_fixed >= m_project.FixedObjects.size()) return;
    // The whole object, not only its corner, stays on the picture, by the
    // rule a place follows.
    const QSizeF size = fixedBox(m_fixed).size();
    FixedObject& object = m_project.FixedObjects[m_fixed];
    const auto x = WholeValue(object.X), y = WholeValue(object.Y);
    if (dx != 0 && x)
        object.X = PlaceNumberText(*x + StepWithin(*x, *x + size.width(), dx, m_canvas.width()));
    if (dy != 0 && y)
        object.Y = PlaceNumberText(*y + StepWithin(*y, *y + size.height(), dy, m_canvas.height()));
}

void PlacementSession::keyDown(int key, bool shift, bool ctrl) {
    if (key == Qt::Key_Delete) {
        if (m_object >= 0) deletePlace();
        if (m_fixed >= 0) deleteFixed();
    }
    if (key == Qt::Key_F1) showHelp();
    int dx = 0, dy = 0;
    if (key == Qt::Key_Left) dx = -1;
    if (key == Qt::Key_Right) dx = 1;
    if (key == Qt::Key_Up) dy = -1;
    if (key == Qt::Key_Down) dy = 1;
    if (m_object >= 0 && m_ctrlDown) {
        if (shift && ctrl)
            resizePlace(dx, dy);
        else
            movePlace(dx, dy);
        m_highlight = Highlight::Keyboard;
        showSelectedPlace(false);
        showMobileObjects();
    }
    if (m_fixed >= 0 && m_ctrlDown) moveFixed(dx, dy);
    // Last, so the first Ctrl key-down changes nothing.
    if (key == Qt::Key_Control) m_ctrlDown = true;
}

void PlacementSession::keyUp(int key) {
    if (key == Qt::Key_Control) m_ctrlDown = false;
    if (m_ctrlDown) return;
    drawPlaces();
    if (display(Display::Objects)) showMobileObjects();
}

void PlacementSession::padMove(int index) {
    static constexpr int dxs[4] = {0, -1, 1, 0};
    static constexpr int dys[4] = {1, 0, 0, -1};
    if (index < 0 || index > 3) return;
    if (m_object >= 0) {
        movePlace(dxs[index], dys[index]);
        showSelectedPlace(false);
        drawPlaces();
        showMobileObjects();
    }
    if (m_fixed >= 0) {
        moveFixed(dxs[index], dys[index]);
        drawPlaces();
        showMobileObjects();
    }
}

void PlacementSession::padResize(int index) {
    static constexpr int dws[4] = {-1, 1, 0, 0};
    static constexpr int dhs[4] = {0, 0, -1, 1};
    if (index < 0 || index > 3 || m_object < 0) return;
    resizePlace(dws[index], dhs[index]);
    showSelectedPlace(false);
    drawPlaces();
    showMobileObjects();
}

void PlacementSession::deletePlace() {
    if (!Ask(DeletePlaceQuestion(), frame)) return;
    row(m_object) = PlaceTexts{};
    m_shown[static_cast<std::size_t>(m_object)] = false;
}

// ---- Displays, options, validation

void PlacementSession::toggleDisplay(Display d) {
    bool& on = m_display[static_cast<int>(d)];
    on = !on;
    if (d == Display::Objects)
        showMobileObjects();
    else if (d == Display::Contours)
        showContours();
    else
        drawPlaces();
}

void PlacementSession::setCheckVerif(bool ticked) {
    m_checkVerif = ticked;
    // The check option is written at once: it stays when the window is
    // closed without validation.
    m_project.Verif = ticked ? kVrai : kFaux;
}

void PlacementSession::showHelp() {
    clearSelections();
    shell::ShowMessage(PlacementHelpText(), shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle,
                       frame ? frame() : QRect());
}

void PlacementSession::validate() {
    clearSelections();
    const auto [xs, ys] = StorePlaceLists(m_places, static_cast<int>(m_names.size()));
    m_project.PlacesX = xs;
    m_project.PlacesY = ys;
    m_project.Verif = m_checkVerif ? kVrai : kFaux;
    m_project.Placement = m_checkPlacement ? kVrai : kFaux;
    if (m_project.editorView()) m_project.editorView()->refreshEditor();
    m_storedPlaces = {xs, ys};
}

bool PlacementSession::placesChanged() const {
    return StorePlaceLists(m_places, static_cast<int>(m_names.size())) != m_storedPlaces ||
           m_checkPlacement != (m_project.Placement == kVrai);
}

Leaving PlacementSession::leave() {
    if (!placesChanged()) return Leaving::Drop;
    switch (shell::ShowMessage(KeepPlacesQuestion(), shell::ButtonsYesNoCancel, shell::IconQuestion,
                               shell::kProgramTitle, frame ? frame() : QRect())) {
    case shell::AnswerYes:
        validate();
        return Leaving::Validated;
    case shell::AnswerNo:
        return Leaving::Drop;
    default:
        return Leaving::Stay;
    }
}

// ---- Fixed objects

int PlacementSession::appendFixed(const FixedObject& object, const QString& listRow) {
    // One row holds the four columns, so they are written together or not.
    if (!m_project.FixedObjects.append(object)) return -1;
    m_fixedRows << listRow;
    setSelection(-1, m_project.FixedObjects.size() - 1);
    placeNewFixed(m_fixed);
    return m_fixed;
}

void PlacementSession::placeNewFixed(int f) {
    // A new object shows at once and on its own: not under a movable
    // object's picture, which the canvas draws over the fixed ones, nor over
    // another fixed object.
    std::vector<QRectF> covering;
    for (int i = 0; i < m_names.size() && i < kMaxObjects; ++i)
        if (HasPlace(m_places[static_cast<std::size_t>(i)]))
            covering.emplace_back(centredInPlace(i), QSizeF(m_sizes[static_cast<std::size_t>(i)]));
    for (int other = 0; other < m_project.FixedObjects.size(); ++other)
        if (other != f) covering.push_back(fixedBox(other));
    const QPointF at = FreeSpot(fixedBox(f).size(), m_canvas, covering, f);
    FixedObject& object = m_project.FixedObjects[f];
    object.X = PlaceNumberText(at.x());
    object.Y = PlaceNumberText(at.y());
}

int PlacementSession::addFixedText(const QString& record) {
    const FixedObject object{record, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("txt")};
    return appendFixed(object, FixedListRow(object));
}

void PlacementSession::replaceFixedText(int r, const QString& record) {
    if (r < 0 || r >= m_project.FixedObjects.size()) return;
    m_project.FixedObjects[r].Content = record;
    m_fixedRows[r] = FixedListRow(m_project.FixedObjects[r]);
    if (r == m_fixed) describeFixed();
}

int PlacementSession::addFixedMedia(const QString& chosen, const media::AttachResult& result) {
    if (m_project.FixedObjects.isFull()) return -1;
    const ExerciseMediaEffect effect = StoreExerciseMedia(m_project, kNewFixedMedia, chosen, result);
    if (effect.row < 0) return -1;
    m_fixedRows << m_project.FixedObjects[effect.row].Content;
    setSelection(-1, effect.row);
    placeNewFixed(effect.row);
    return effect.row;
}

int PlacementSession::addFixedPicture(const QString& chosenPath) {
    if (m_project.FixedObjects.isFull()) return -1;
    if (!m_project.FileGate.mayWriteInWorkFolder(
            m_project.strFolderName, shell::WorkFolderWrite::ChosenPicture, frame ? frame() : QRect()))
        return -1;
    const QRect caller = frame ? frame() : QRect();
    // Nothing that is not a whole picture becomes a fixed object, nor one
    // the author said "Non" to: what follows reads the file held as chosen
    // (img is judged below, as it is held).
    QString problem;
    const shell::HeldChoice choice =
        shell::TakeChosenPicture(&m_project.FileGate, chosenPath, caller, &problem);
    const std::unique_ptr<QFile> file = choice.open();
    if (!file) {
        if (!problem.isEmpty())
            shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, caller);
        return -1;
    }
    // A name the project file cannot hold is replaced by one it can.
    const QString chosenName = shell::StorableFileName(shell::GetFileName(chosenPath));
    // The names are taken, and the copy written, in img as it is held: an
    // img that is a link is told and nothing is written through it.
    QString refusal;
    const shell::HeldFolder img = HeldWorkSubfolder(m_project, QStringLiteral("img"), &refusal);
    if (!img.valid()) {
        shell::ShowMessage(refusal, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
        return -1;
    }
    const PictureNameDecision decision = DecideFixedPictureName(img, chosenName, m_project.OrigImageFile);
    if (decision.refused) {
        shell::ShowMessage(SameAsReferenceMessage(), shell::ButtonsOk, shell::IconInformation,
                           shell::kProgramTitle, caller);
        return -1;
    }
    shell::TellRenamedCopy(chosenPath, decision.storedName, caller);
    // A picture too large goes into img only as its reduced copy: the row
    // names the one file written, which never replaces another.
    QString shown;
    if (std::optional<QImage> picture = shell::LoadImageGdiPlus(*file, false)) {
        DD_Declarations::AlphaToColorKey(*picture, shell::GetFileExtension(chosenPath));
        const ShrinkResult shrunk = ShrinkPicture(m_project, *picture, *file, chosenPath, kPictureBound,
                                                  kPictureBound, decision.storedName);
        if (shrunk.reduced) {
            if (!shrunk.written) return -1; // the author was told
            shown = shrunk.importedName;
        }
    }
    if (shown.isEmpty()) {
        QString error;
        if (!choice.copyTo(img, decision.storedName, &error)) {
            shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
            return -1;
        }
        shown = decision.storedName;
    }
    const int added =
        appendFixed({shown, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("img")}, shown);
    m_project.ImgPath = shell::GetParentFolder(chosenPath);
    return added;
}

void PlacementSession::deleteFixed() {
    if (m_fixed < 0 || m_fixed >= m_project.FixedObjects.size()) return;
    if (!Ask(DeleteFixedQuestion(), frame)) return;
    m_project.FixedObjects.removeAt(m_fixed);
    m_fixedRows.removeAt(m_fixed);
    m_fixed = -1;
    m_framedFixed = -1;
    // The band no longer names what is gone.
    if (m_object < 0) m_labels = PlaceLabels{};
}

} // namespace vellumo::exercise::placement
