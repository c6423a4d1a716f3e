/*
 * Turns canvas clicks and keys into new zones and points of the project. A zone goes through a
 * creation mode: the create command either starts tracing, where clicks and keys collect vertices,
 * or goes straight to the validation for a cut-out; the same command given again validates or
 * cancels. Validation asks for name and text, appends the zone, then runs the picture and outline
 * editors on it, and returns to idle. The vertices live in the project as two parallel string
 * lists, TraceX and TraceY, which have to grow and shrink together.
 */
#include "presentation/editor/zonecreation.h"

#include "presentation/project/testconditions.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"

#include <QPainter>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "plan.v2.jpg" gives "plan"; a text without a dot comes back whole.
QString BeforeFirstDot(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

// Only the CR LF pair is removed, and nothing takes its place: "ab\r\ncd" becomes "abcd", while a
// lone line feed stays.
QString WithoutCrLf(QString text) {
    return text.remove(kCrLf);
}

} // namespace

// Closes the outline by repeating the first vertex: (10,20), (30,20), (30,40) gives
// "10,20,30,20,30,40,10,20". If the lists differ in length, the extra entries of the longer one
// are left out.
QString BuildZoneOutline(const QStringList& xs, const QStringList& ys) {
    const qsizetype count = std::min(xs.size(), ys.size());
    QString outline;
    for (qsizetype i = 0; i < count; ++i)
        outline += xs[i] + u',' + ys[i] + u',';
    outline += (count > 0 ? xs[0] : QString()) + u',' + (count > 0 ? ys[0] : QString());
    return outline;
}

QString ZoneNameError(const PresentationProject& project, const QString& name, int self) {
    if (name.isEmpty()) return QStringLiteral("Il est impératif de saisir un nom pour cette zone réactive.");
    // The name becomes the zone's file names: it must stay inside the folder.
    const QString fileError = shell::TitleFileNameError(name);
    if (!fileError.isEmpty()) return fileError;
    if (name == BeforeFirstDot(project.ImageFile))
        return QStringLiteral("Une zone réactive ne peut avoir le même nom que l'image de référence.");
    // The default self of -1 matches no index, so a new zone is compared with every existing one.
    for (int i = 0; i < project.Zones.size(); ++i)
        if (i != self && name == BeforeFirstDot(project.Zones[i].Title))
            return QStringLiteral("Une zone réactive porte déjà ce nom.");
    return {};
}

// Keeps references to the editor and its project, so both have to outlive this object; the
// destructor still calls the editor.
ZoneCreation::ZoneCreation(PresentationEditor& editor) : m_editor(editor), m_project(editor.project()) {
    m_editor.setCanvasTool(this);
    m_editor.setCommandHandler(EditorCommand::CreateZone, [this] { createCommand(); });
    m_editor.setCommandHandler(EditorCommand::CancelOperation, [this] { cancelCreation(); });
}

ZoneCreation::~ZoneCreation() {
    // Another tool may have been installed since; that one is left in place.
    if (m_editor.canvasTool() == this) m_editor.setCanvasTool(nullptr);
    m_editor.setCommandHandler(EditorCommand::CreateZone, {});
    m_editor.setCommandHandler(EditorCommand::CancelOperation, {});
}

int ZoneCreation::ask(const QString& question) const {
    return shell::ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                              m_editor.editorFrame());
}

void ZoneCreation::notice(const QString& text) const {
    shell::ShowMessage(text, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                       m_editor.editorFrame());
}

bool ZoneCreation::conditionsMet() {
    return TestConditions(m_project);
}

// Serves both ends of a creation. During one, Yes validates and No leads to cancelCreation, which
// asks again; a second No leaves the creation as it was, with its vertices.
void ZoneCreation::createCommand() {
    if (m_editor.creatingZone()) {
        if (ask(QStringLiteral("Voulez-vous valider la création de cette zone ?")) == shell::AnswerYes)
            finishCreation();
        else
            cancelCreation();
        return;
    }
    // Refused before anything is traced: the table has no room for it.
    if (m_project.Zones.isFull()) {
        notice(QStringLiteral("Une présentation ne peut comporter plus de %1 zones réactives.")
                   .arg(ZoneTable::kMax));
        return;
    }
    const QString question = QStringList{QStringLiteral("Voulez-vous procéder d'abord au détourage ?"),
                                         QStringLiteral("Dans ce cas, le contour pourra"),
                                         QStringLiteral("être tracé automatiquement ensuite."), QString(),
                                         QStringLiteral("Attention ! cette option suppose que l'image "
                                                        "détourée n'est pas trop complexe.")}
                                 .join(kCrLf);
    // The window shows the creation (its mode, its cancel command) only once
    // the question is answered.
    const int answer = ask(question);
    m_editor.setCreatingZone(true);
    if (answer == shell::AnswerYes) {
        m_cutOutFirst = true;
        // With the cut-out first there is nothing to trace yet: the zone is validated at once, and
        // m_cutOutFirst lifts the three-vertex minimum. Without vertices its outline is "," until
        // the outline editor has run.
        finishCreation();
        return;
    }
    m_cutOutFirst = false;
    m_editor.clearSelection();
    startTracing();
}

// Starts from an empty trace, with the virtual cursor at the pointer but not drawn until an arrow
// key moves a vertex. The flags are set before the signals, so that listeners read the new state.
void ZoneCreation::startTracing() {
    if (!conditionsMet()) return;
    m_tracing = true;
    m_project.ZoneTracing = true;
    m_project.TraceX.clear();
    m_project.TraceY.clear();
    m_cursor = m_editor.mousePixel();
    m_cursorShown = false;
    emit m_editor.modeTextChanged(m_editor.modeText());
    emit m_editor.statesChanged();
    emit m_editor.canvasFocusRequested();
    m_editor.updateCanvas();
}

bool ZoneCreation::cancelCreation() {
    if (ask(QStringLiteral("Voulez-vous annuler la création de cette zone ?")) != shell::AnswerYes)
        return false;
    backToIdle();
    m_editor.refreshEditor();
    return true;
}

// Shared end of a creation, whether it succeeded or was dropped. The trace and flags are reset
// first, so modeText() and the listeners of the signals see the idle state. It doesn't refresh the
// editor; callers that need that do it themselves.
void ZoneCreation::backToIdle() {
    m_project.TraceX.clear();
    m_project.TraceY.clear();
    m_project.ZoneTracing = false;
    m_tracing = false;
    m_cursorShown = false;
    m_skipNextRelease = false;
    m_editor.setCreatingZone(false);
    emit m_editor.modeTextChanged(m_editor.modeText());
    emit m_editor.statesChanged();
}

// Repeats the prompt until it has a usable name or a cancel, which comes back as kPromptCancelled
// and not as an empty string. Zone names go through ZoneNameError; a point's name only has to be
// non-empty.
QString ZoneCreation::askName(bool zone) {
    const QString caption = shell::kProgramTitle + QStringLiteral(" - Objet");
    for (;;) {
        QString name =
            shell::ShowPrompt(QStringLiteral("Nom de l'objet :"), caption, QString(), m_editor.editorFrame());
        if (name == shell::kPromptCancelled) {
            // For a zone the confirmation is left to cancelCreation, called by finishCreation;
            // asking here too would put the question twice.
            if (zone) return name;
            if (ask(QStringLiteral("Voulez-vous annuler la création de ce point ?")) == shell::AnswerYes)
                return name;
            // The author chose not to cancel: the emptied name falls into the check below, which
            // shows the notice and prompts again.
            name.clear();
        }
        if (!zone) {
            if (!name.isEmpty()) return name;
            notice(QStringLiteral("Il est impératif de saisir un nom pour ce point."));
            continue;
        }
        const QString error = ZoneNameError(m_project, name);
        if (error.isEmpty()) return name;
        notice(error);
    }
}

// Early returns before the append leave the project's zones unchanged. On too few vertices the
// trace is kept, so the author can go on adding to it.
void ZoneCreation::finishCreation() {
    if (!conditionsMet()) return;
    if (m_project.TraceX.size() < 3 && !m_cutOutFirst) {
        notice(QStringLiteral("Une zone doit comporter au moins 3 points."));
        return;
    }
    const QString name = askName(true);
    if (name == shell::kPromptCancelled) {
        cancelCreation();
        return;
    }
    QString text;
    if (const auto& editText = m_editor.textEditor())
        text = WithoutCrLf(editText(name, QString()).value_or(QString()));

    PresentationZone zone;
    zone.Title = name;
    zone.Outline = BuildZoneOutline(m_project.TraceX, m_project.TraceY);
    zone.Text = text;
    if (!m_project.Zones.append(zone)) {
        backToIdle();
        return;
    }
    // append() puts the zone last, so this is its index; the modal editors below receive it.
    const int n = m_project.Zones.size() - 1;
    m_editor.setCurrentZoneRow(n);
    emit m_editor.projectShown();

    // Without a seam the default outcome applies: not cancelled, and no picture file.
    const ZonePictureOutcome picture =
        m_seams.editZonePicture ? m_seams.editZonePicture(n, m_cutOutFirst) : ZonePictureOutcome{};
    if (picture.creationCancelled) {
        // No picture, and the author agreed to drop the zone with its data.
        m_project.Zones.removeAt(n);
        // Selects the zone before the removed one: from row 2 to row 1, and from row 0 to -1, no
        // selection.
        m_editor.setCurrentZoneRow(n > 0 ? n - 1 : -1);
    } else {
        if (m_cutOutFirst && m_seams.editOutline) m_seams.editOutline(n);
        // The table is checked again because the outline editor has run since n was computed.
        if (n < m_project.Zones.size()) {
            m_project.Zones[n].Picture = picture.pictureFile;
            m_project.Zones[n].Media.clear();
        }
    }
    backToIdle();
    m_project.Saved = false;
    m_editor.refreshEditor();
}

void ZoneCreation::clickAt(QPoint pixel) {
    // Tested before clearSelection(), which would otherwise drop the point being moved with Ctrl.
    if (m_editor.pointSelected() && m_editor.ctrlDown()) return;
    m_editor.clearSelection();
    if (!conditionsMet() || !m_tracing) return;
    m_project.ZoneTracing = true;
    const QSize size = m_editor.pictureSize();
    if (pixel.x() < 0 || pixel.x() > size.width() || pixel.y() < 0 || pixel.y() > size.height()) return;
    m_project.TraceX << QString::number(pixel.x());
    m_project.TraceY << QString::number(pixel.y());
    m_cursor = pixel;
    m_editor.updateCanvas();
}

// During a zone creation the request becomes a vertex instead, so a double click or a key never
// places a point in the middle of a trace.
void ZoneCreation::createPointAt(QPoint pixel) {
    if (m_editor.creatingZone()) {
        clickAt(pixel);
        return;
    }
    m_editor.clearSelection();
    if (!conditionsMet() || m_project.ZoneTracing) return;
    const QSize size = m_editor.pictureSize();
    if (pixel.x() < 0 || pixel.x() > size.width() || pixel.y() < 0 || pixel.y() > size.height()) return;
    // Refused before the name is asked: the table has no room for it.
    if (m_project.Points.isFull()) {
        notice(QStringLiteral("Une présentation ne peut comporter plus de %1 points.").arg(PointTable::kMax));
        return;
    }
    const QString name = askName(false);
    if (name == shell::kPromptCancelled) return;
    PresentationPoint point;
    point.Name = name;
    point.X = QString::number(pixel.x());
    point.Y = QString::number(pixel.y());
    if (!m_project.Points.append(point)) return;
    const int n = m_project.Points.size() - 1;
    // The text is asked for once the point is in the table, so it is written to the stored entry,
    // not to the local copy. A cancelled text editor leaves it empty.
    if (const auto& editText = m_editor.textEditor())
        m_project.Points[n].Text = WithoutCrLf(editText(name, QString()).value_or(QString()));
    m_project.Saved = false;
    m_editor.setCurrentPointRow(n);
    m_editor.refreshEditor();
}

// Real pointer movement takes the virtual cursor over: its position follows, and a drawn cross is
// erased by one repaint.
bool ZoneCreation::mouseMove(QPointF position, Qt::MouseButtons, Qt::KeyboardModifiers) {
    m_cursor = QPoint(RoundHalfEven(position.x()), RoundHalfEven(position.y()));
    if (m_cursorShown) {
        m_cursorShown = false;
        m_editor.updateCanvas();
    }
    return false; // the editor keeps its own pointer tracking
}

bool ZoneCreation::mouseRelease(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers) {
    // The end of a Ctrl drag of a point belongs to the editor.
    if (m_editor.pointSelected() && m_editor.ctrlDown()) return false;
    if (button != Qt::LeftButton) return false;
    // The release closing a double click is not a further click.
    if (m_skipNextRelease) {
        m_skipNextRelease = false;
        return true;
    }
    clickAt(QPoint(RoundHalfEven(position.x()), RoundHalfEven(position.y())));
    return true;
}

bool ZoneCreation::mouseDoubleClick(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers) {
    if (button != Qt::LeftButton) return false;
    // Qt sends a release after the double click; without this flag mouseRelease would pass it to
    // clickAt and add one more vertex while tracing.
    m_skipNextRelease = true;
    createPointAt(QPoint(RoundHalfEven(position.x()), RoundHalfEven(position.y())));
    return true;
}

// Returns true when the key is used up here, false to leave it to the editor. Arrows are tested
// first, so during a creation they act even with Ctrl or Alt held.
bool ZoneCreation::keyPress(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow) {
        if (!m_editor.creatingZone()) return false;
        if (m_project.TraceX.isEmpty() || m_project.TraceY.isEmpty()) return true;
        int x = m_project.TraceX.last().toInt();
        int y = m_project.TraceY.last().toInt();
        if (key == Qt::Key_Left) --x;
        if (key == Qt::Key_Right) ++x;
        if (key == Qt::Key_Up) --y;
        if (key == Qt::Key_Down) ++y;
        const QSize size = m_editor.pictureSize();
        // The last vertex stays inside the picture's edge: at a width of 800, x runs from 1 to
        // 799, and a step to 800 is refused with the vertex left where it was.
        if (x >= 1 && x <= size.width() - 1 && y >= 1 && y <= size.height() - 1) {
            m_project.TraceX.last() = QString::number(x);
            m_project.TraceY.last() = QString::number(y);
            m_cursor = QPoint(x, y);
            m_cursorShown = true;
        }
        m_editor.updateCanvas();
        return true;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter is let through separately because its text, a carriage return, isn't printable.
    if (!enter && (text.isEmpty() || !text.at(0).isPrint())) return false;
    if (!conditionsMet()) return true;
    if (!m_tracing) {
        // Outside tracing, Enter or a printable key places a point at the cursor.
        createPointAt(m_cursor);
        return true;
    }
    if (enter) {
        createCommand();
    } else if (key == Qt::Key_Space) {
        // Space adds a vertex at the cursor, which the arrows then move: Space at (120,80)
        // followed by Right leaves it at (121,80). Other printable keys are used up without adding
        // anything.
        m_project.ZoneTracing = true;
        m_project.TraceX << QString::number(m_cursor.x());
        m_project.TraceY << QString::number(m_cursor.y());
    }
    m_editor.updateCanvas();
    return true;
}

void ZoneCreation::paint(QPainter& painter) {
    if (!m_tracing || !m_cursorShown) return;
    // The virtual cursor: where the keys act while the real pointer is away.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(PreferenceColor(m_project.ZLHighlightColor), 1));
    // Arms of 6 pixels on each side of the centre make a cross 13 pixels wide and high.
    const int r = 6;
    painter.drawLine(m_cursor.x() - r, m_cursor.y(), m_cursor.x() + r, m_cursor.y());
    painter.drawLine(m_cursor.x(), m_cursor.y() - r, m_cursor.x(), m_cursor.y() + r);
}

} // namespace vellumo::presentation
