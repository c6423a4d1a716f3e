/*
 * Edits the name and the file of one movable media object, with a preview button for sound and
 * video. A newly chosen file is checked and held at once in setNewPath, but the row changes only
 * when validate passes the name and the held file on to ValidateMediaObject. Each action works on
 * m_row, read once when the dialog is built, so a later change of EditedObjectIndex does not move
 * the dialog to another row. Valider and Supprimer close it only when the function they call
 * returns true.
 */
#include "exercise/objects/ui/DD_ObjMedia.h"

#include "exercise/objects/movableobjects.h"
#include "exercise/objects/textobject.h"
#include "exercise/objects/ui/dialogstyle.h"
#include "shell/paths.h"
#include "shell/programinfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumo::exercise {

namespace {} // namespace

DD_ObjMedia::DD_ObjMedia(ExerciseProject& project, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_project(project), m_row(project.EditedObjectIndex[0]) {
    setWindowTitle(shell::TitleWithMajor() + u' ');
    // A row outside the list still gives a usable dialog, with an empty name and no file; both
    // reads of the row below depend on this test.
    const bool valid = m_row >= 0 && m_row < project.MobileObjects.size();
    const QString current = valid ? project.MobileObjects[m_row].File : QString();

    auto* layout = new QGridLayout(this);
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(BlueTitle(QStringLiteral("Modification de l'item"), box), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Modifier cet objet >>>"), box), 1, 0);
    auto* modifyButton = new QPushButton(QStringLiteral("Modifier"), box);
    grid->addWidget(modifyButton, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Supprimer cet objet >>>"), box), 2, 0);
    auto* removeButton = new QPushButton(QStringLiteral("Supprimer"), box);
    grid->addWidget(removeButton, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Texte d'accompagnement de l'info-bulle"), box), 3, 0, 1, 2);
    m_name = new QLineEdit(valid ? project.MobileObjects[m_row].Name : QString(), box);
    grid->addWidget(m_name, 4, 0, 1, 2);
    layout->addWidget(box, 0, 0);
    auto* validButton = new QPushButton(QStringLiteral("Valider"), this);
    layout->addWidget(validButton, 0, 1, Qt::AlignBottom);

    m_frame = new QGroupBox(this);
    auto* frameLayout = new QGridLayout(m_frame);
    frameLayout->addWidget(BlueTitle(QStringLiteral("Ecouter ou visionner"), m_frame), 0, 0, 1, 2);
    m_previewLabel = new QLabel(QStringLiteral("Visualiser cet objet >>>"), m_frame);
    m_preview = new QPushButton(QStringLiteral("Visualiser"), m_frame);
    frameLayout->addWidget(m_previewLabel, 1, 0);
    frameLayout->addWidget(m_preview, 1, 1);
    layout->addWidget(m_frame, 1, 0);

    // The kind is judged by the extension of the row's present file. A file chosen later with
    // Modifier changes neither the labels nor the frame.
    const QString ext = shell::GetFileExtension(current);
    const bool video = ext == u"flv" || ext == u"mp4";
    const bool audio = ext == u"mp3";
    if (video) {
        m_previewLabel->setText(QStringLiteral("Visualiser la vidéo >>>"));
        m_preview->setText(QStringLiteral("Visualiser"));
    } else if (audio) {
        m_previewLabel->setText(QStringLiteral("Ecouter l'enregistrement >>>"));
        m_preview->setText(QStringLiteral("Ecouter"));
    }
    // A picture has nothing to play, so the frame is hidden and the window is shorter: 2550 / 15 =
    // 170 pixels high against 3495 / 15 = 233, both 406 wide.
    m_frame->setVisible(video || audio);
    setFixedSize(6090 / kTwipsPerPixel, (video || audio ? 3495 : 2550) / kTwipsPerPixel);
    if (project.editorView()) CentreOn(this, project.editorView()->editorFrame());

    connect(modifyButton, &QPushButton::clicked, this, &DD_ObjMedia::modify);
    connect(removeButton, &QPushButton::clicked, this, &DD_ObjMedia::remove);
    connect(validButton, &QPushButton::clicked, this, &DD_ObjMedia::validate);
    connect(m_name, &QLineEdit::returnPressed, this, &DD_ObjMedia::validate);
    // onPreview is looked at on each click, so it may be set after the dialog is built; while it
    // is empty the button does nothing.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (onPreview) onPreview();
    });
}

void DD_ObjMedia::modify() {
    // The path from the open dialog takes the same way as one given to setNewPath directly, with
    // the same check.
    setNewPath(ChooseObjectFile(m_project));
}

void DD_ObjMedia::setNewPath(const QString& path) {
    shell::HeldChoice chosen = TakeObjectFile(m_project, path, frameGeometry());
    // A file that was not taken leaves an earlier choice in place, path and held file alike.
    if (chosen.chosen().isEmpty()) return;
    m_newPath = path;
    // Set together with m_newPath, after the check, so that both speak of the same file. The held
    // file is moved, so chosen must not be used after this.
    m_choice = std::move(chosen);
}

void DD_ObjMedia::validate() {
    // Without a choice made through Modifier, m_choice is still as it was constructed and is
    // passed on like that.
    if (ValidateMediaObject(m_project, m_row, m_name->text(), m_choice, frameGeometry())) accept();
}

void DD_ObjMedia::remove() {
    if (DeleteMovableObjectAsked(m_project, m_row, frameGeometry())) accept();
}

} // namespace vellumo::exercise

namespace vellumo::exercise {

void DD_ObjMedia::reloadName() {
    // The row may have gone since the dialog opened; the box then keeps its text.
    if (m_row >= 0 && m_row < m_project.MobileObjects.size())
        m_name->setText(m_project.MobileObjects[m_row].Name);
}

} // namespace vellumo::exercise
