/*
 * Lets the author type a page text and choose its colour and size, trying both on a sample word.
 * The constructor builds the widgets and loads the edited row if there is one; the buttons then
 * change m_colour and m_size, and showExample redraws the sample from those two members. The typed
 * text stays in the edit box until validate checks it, encodes it with the colour and size into
 * one record and hands that to the session.
 */
#include "exercise/placement/ui/DD_ObjFixeText.h"

#include "exercise/project/fixedtext.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/messages.h"
#include "shell/programinfo.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/startupwidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumo::exercise::placement {

namespace {

QLabel* BlueTitle(const QString& text) {
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    return label;
}

} // namespace

DD_ObjFixeText::DD_ObjFixeText(PlacementSession& session, int editedRow, const QRect& centreOn,
                               QWidget* parent)
    : QDialog(parent), m_session(session), m_row(editedRow), m_colour(kFixedTextDefaultColour),
      m_size(kFixedTextDefaultSize) {
    // A replacement assigned after construction takes over from this default, because chooseColour
    // calls whatever is held at the moment of the click.
    pickColor = [](const QString& colour) { return shell::PickColor(colour); };
    setWindowTitle(shell::TitleWithMajor() + QStringLiteral("  - Ajout d'un texte fixe"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BlueTitle(QStringLiteral("Texte de l'item")));
    m_text = new QPlainTextEdit(this);
    layout->addWidget(m_text);
    layout->addWidget(BlueTitle(QStringLiteral("Aspect")));
    auto* aspect = new QHBoxLayout;
    auto* colourButton = new QPushButton(QStringLiteral("Couleur caractères"), this);
    auto* plus = new QPushButton(QStringLiteral("+"), this);
    auto* minus = new QPushButton(QStringLiteral("-"), this);
    plus->setFixedWidth(25);
    minus->setFixedWidth(25);
    m_example = new QLabel(QStringLiteral("Exemple"), this);
    m_example->setAlignment(Qt::AlignCenter);
    m_example->setFrameShape(QFrame::Box);
    // A label does not fill its own background, so without this the light Window colour set below
    // would not show.
    m_example->setAutoFillBackground(true);
    m_example->setFixedSize(75, 41);
    QPalette light = m_example->palette();
    light.setColor(QPalette::Window, palette().color(QPalette::Light));
    m_example->setPalette(light);
    aspect->addWidget(colourButton);
    aspect->addWidget(plus);
    aspect->addWidget(minus);
    aspect->addWidget(m_example);
    layout->addLayout(aspect);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    auto* valid = new QPushButton(QStringLiteral("Valider"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(valid);
    layout->addLayout(buttons);
    connect(colourButton, &QPushButton::clicked, this, &DD_ObjFixeText::chooseColour);
    connect(plus, &QPushButton::clicked, this, [this] { stepSize(true); });
    connect(minus, &QPushButton::clicked, this, [this] { stepSize(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(valid, &QPushButton::clicked, this, &DD_ObjFixeText::validate);
    setFixedSize(316, 224);
    // The window managers' title bars cut the title at the given width.
    shell::FitWidthToTitle(this);

    // Row -1 fails this test, so the box stays empty and the defaults of the initialiser list
    // stand. The decoded text passes through FixedTextFieldToTyped because validate stores it
    // through the opposite conversion; change the two together.
    if (m_row >= 0 && m_row < session.project().FixedObjects.size()) {
        const FixedTextSpec spec = DecodeFixedTextSpec(session.project().FixedObjects[m_row].Content);
        m_text->setPlainText(FixedTextFieldToTyped(spec.text));
        m_colour = spec.colour;
        m_size = spec.size;
    }
    showExample();
    // Must follow the sizing, as it needs the final width and height: 316 by 224 around a centre
    // of (500, 400) puts the corner at (342, 288). An invalid rectangle leaves the position to Qt.
    if (centreOn.isValid()) move(centreOn.center() - QPoint(width() / 2, height() / 2));
}

void DD_ObjFixeText::showExample() {
    QFont font(QStringLiteral("Arial"));
    // Qt rejects a point size of zero or less, so the sample falls back to the default while
    // m_size keeps its value.
    font.setPointSizeF(m_size > 0 ? m_size : kFixedTextDefaultSize);
    m_example->setFont(font);
    QPalette palette = m_example->palette();
    palette.setColor(QPalette::WindowText, shell::ColorValueToQColor(shell::HtmlToColor(m_colour)));
    m_example->setPalette(palette);
}

void DD_ObjFixeText::chooseColour() {
    m_colour = pickColor(m_colour);
    showExample();
}

void DD_ObjFixeText::stepSize(bool up) {
    m_size = StepFixedTextSize(m_size, up);
    showExample();
}

void DD_ObjFixeText::validate() {
    const QString typed = m_text->toPlainText();
    // A refused text returns before the session is touched, and the dialog stays open with what
    // was typed.
    if (const QString error = FixedTextError(typed); !error.isEmpty()) {
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           frameGeometry());
        return;
    }
    FixedTextSpec spec;
    spec.text = FixedTextFieldFromTyped(typed);
    spec.colour = m_colour;
    spec.size = m_size;
    const QString record = EncodeFixedTextSpec(spec);
    if (m_row < 0)
        m_session.addFixedText(record);
    else
        m_session.replaceFixedText(m_row, record);
    // Comes after the session has been given the record, so a caller told of acceptance finds the
    // change already made.
    accept();
}

} // namespace vellumo::exercise::placement
