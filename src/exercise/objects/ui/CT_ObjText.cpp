/*
 * Shows one movable text object for editing and hands what was typed to the functions that check
 * and store it. The constructor fills the boxes from the project row; the colour buttons change
 * only m_colours and the sample, so the project stays as it was until validate or remove succeeds.
 * Line ends are LF in the boxes and CR LF in the stored content, and are converted at each
 * crossing. A refused Valider keeps the dialog open, with the cleaned texts in the boxes when
 * separators were taken out.
 */
#include "exercise/objects/ui/CT_ObjText.h"

#include "exercise/objects/ui/dialogstyle.h"
#include "shell/colors.h"
#include "shell/programinfo.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/startupwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vellumo::exercise {

namespace {

// toPlainText separates lines with LF alone. BuildTextObjectSpec looks for CR LF, so without this
// step the line breaks would not become "<br />".
QString BoxText(const QPlainTextEdit* box) {
    return box->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

CT_ObjText::CT_ObjText(ExerciseProject& project, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_project(project), m_row(project.EditedObjectIndex[0]) {
    // Called only when a colour button is clicked, so a caller may put another function here once
    // the dialog is built.
    pickColour = [](const QString& colour) { return shell::PickColor(colour); };
    setWindowTitle(shell::TitleWithMajor() + QStringLiteral("  - Ajout d'un objet texte"));
    // 4740 / 15 by 4035 / 15 gives 316 by 269 pixels.
    setFixedSize(4740 / kTwipsPerPixel, 4035 / kTwipsPerPixel);
    // The window managers' title bars cut the title at the given width.
    shell::FitWidthToTitle(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(BlueTitle(QStringLiteral("Nom de l'item"), this), 0, 0, 1, 3);
    m_name = new QPlainTextEdit(this);
    m_name->setMaximumHeight(40);
    grid->addWidget(m_name, 1, 0, 1, 3);
    grid->addWidget(BlueTitle(QStringLiteral("Texte de l'item"), this), 2, 0, 1, 3);
    m_text = new QPlainTextEdit(this);
    grid->addWidget(m_text, 3, 0, 1, 3);
    grid->addWidget(BlueTitle(QStringLiteral("Aspect"), this), 4, 0, 1, 3);
    auto* back = new QPushButton(QStringLiteral("Couleur du fond"), this);
    auto* fore = new QPushButton(QStringLiteral("Couleur caractères"), this);
    m_sample = new QLabel(QStringLiteral("Exemple"), this);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameShape(QFrame::Box);
    m_sample->setAutoFillBackground(true);
    m_sample->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    grid->addWidget(back, 5, 0);
    grid->addWidget(fore, 6, 0);
    grid->addWidget(m_sample, 5, 1, 2, 2);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    auto* del = new QPushButton(QStringLiteral("Supprimer"), this);
    auto* valid = new QPushButton(QStringLiteral("Valider"), this);
    grid->addWidget(cancel, 7, 0);
    grid->addWidget(del, 7, 1);
    grid->addWidget(valid, 7, 2);

    const TextObjectForm form = LoadTextObjectForm(project, m_row);
    // Takes the whole content, text included, but only its colours count from here on: validate
    // overwrites the text with that of the box.
    m_colours = form.content;
    m_name->setPlainText(form.name);
    m_text->setPlainText(QString(form.content.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    showExampleColours();
    // Comes after the sizing, since CentreOn reckons with the dialog's width and height.
    if (project.editorView()) CentreOn(this, project.editorView()->editorFrame());
    connect(back, &QPushButton::clicked, this, &CT_ObjText::pickBackground);
    connect(fore, &QPushButton::clicked, this, &CT_ObjText::pickTextColour);
    connect(valid, &QPushButton::clicked, this, &CT_ObjText::validate);
    connect(del, &QPushButton::clicked, this, &CT_ObjText::remove);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CT_ObjText::showExampleColours() {
    // Starts from the label's own palette so that its other colours stay. The Window colour shows
    // because the label was told to fill its background.
    QPalette p = m_sample->palette();
    p.setColor(QPalette::Window, shell::ColorValueToQColor(shell::HtmlToColor(m_colours.background)));
    p.setColor(QPalette::WindowText, shell::ColorValueToQColor(shell::HtmlToColor(m_colours.colour)));
    m_sample->setPalette(p);
}

void CT_ObjText::pickBackground() {
    // Whatever text comes back replaces the colour, so a function put in pickColour has to return
    // the current one to leave it unchanged.
    m_colours.background = pickColour(m_colours.background);
    showExampleColours();
}

void CT_ObjText::pickTextColour() {
    m_colours.colour = pickColour(m_colours.colour);
    showExampleColours();
}

void CT_ObjText::validate() {
    TextObjectForm form{BoxText(m_name), m_colours};
    form.content.text = BoxText(m_text);
    // Kept for the comparison below, because ValidateTextObject may rewrite form.
    const TextObjectForm typed = form;
    if (ValidateTextObject(m_project, m_row, form, frameGeometry())) {
        accept();
        return;
    }
    // What the project can keep of it, shown for a second Valider.
    if (form.name != typed.name) m_name->setPlainText(form.name);
    if (form.content.text != typed.content.text)
        m_text->setPlainText(
            QString(form.content.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CT_ObjText::remove() {
    // After a "Non" the dialog stays open with its boxes untouched.
    if (DeleteMovableObjectAsked(m_project, m_row, frameGeometry())) accept();
}

} // namespace vellumo::exercise
