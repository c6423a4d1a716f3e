/*
 * Builds the fixed-size box that presents one module and hands control back to its opener when it
 * closes. The constructor lays everything out from the top down in pixels, and the footer's
 * position and the window's height follow from whether there is an introduction text. Which module
 * is shown and who opened the box are copied from the shared state at the start, and done() relies
 * on those copies. The box has no parent and deletes itself on closing, so the pointer
 * ShowIntroductionBox returns must not be used after that.
 */
#include "shell/ui/A_Infos.h"

#include "platform/ansi.h"
#include "platform/ui/richtextbox.h"
#include "shell/appstate.h"
#include "shell/introduction.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/plaintext.h"
#include "shell/ui/startupwidgets.h"

#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

namespace vellumo::shell {

namespace {

constexpr int kWidth = 669;
constexpr int kMargin = 10;      // the separator's start and its distance from the right edge
constexpr int kTextTop = 72;     // top of the introduction text, under the separator
constexpr int kTextHeight = 393; // the introduction text when it is shown
constexpr int kDescriptionWidth = 300;

QLabel* addLabel(QWidget* parent, const QString& text, const QPoint& at, const QFont& font,
                 const QColor& colour) {
    return PlaceLabel(new QLabel(text, parent), at, font, colour);
}

// A line is a frame one pixel high filled with its Window colour; it runs from x = 10 over 669 -
// 20 = 649 pixels.
QFrame* addLine(QWidget* parent, int y, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setGeometry(kMargin, y, kWidth - 2 * kMargin, 1);
    // Without this a child widget leaves its background unpainted and the colour set below would
    // not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

A_Infos::A_Infos(const QRect& ownerFrame)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    const AppState& state = appState();
    // A value other than ExerciseModule counts as the presentation module, so m_module holds one
    // of the two.
    m_module = state.ActiveModule == ExerciseModule ? ExerciseModule : PresentationModule;
    // Any non-zero value means the launcher; A_Main::showIntroduction sets -1.
    m_fromLauncher = state.InfosFromLauncher != 0;

    // The caption names the module the box describes, as the launcher does.
    setWindowTitle(TitleWithMajor() + QStringLiteral(" - Générateur de page Web interactive - ") +
                   (m_module == ExerciseModule ? QStringLiteral("Exercice") : QStringLiteral("Présentation")));

    auto* Image1 = new QLabel(this);
    Image1->setGeometry(14, 8, 36, 34);
    Image1->setPixmap(QPixmap::fromImage(RenderPicture(QStringLiteral("startup/logo.svg"), {34, 34})));
    QFont titleFont = SmallFont(true);
    titleFont.setPointSizeF(18);
    addLabel(this, kProgramTitle, {61, 6}, titleFont, QColor(0, 128, 0));
    addLabel(this, VersionLine(), {62, 44}, SmallFont(), QColor(128, 128, 0));
    QLabel* lblCopyright = addLabel(this, kLegalCopyright, {0, 8}, SmallFont(true), QColor(0, 0, 128));
    // Right-aligned by moving it once it exists, since its width depends on the text and the font.
    lblCopyright->move(kWidth - kMargin - lblCopyright->width(), 8);

    addLine(this, 68, palette().color(QPalette::Dark));
    addLine(this, 69, palette().color(QPalette::Light));

    // Description, with a light copy one pixel to the right as its shadow.
    const QString description = ModuleDescription(m_module, state.ExercisePageWidth).replace(u'\r', u'\n');
    // In whole pixels: (669 - 300) / 2 = 184, plus 27 gives 211, so the description sits right of
    // the window's centre.
    const int descriptionLeft = (kWidth - kDescriptionWidth) / 2 + 27;
    // The shadow is created before the text: of two overlapping siblings the later one is painted
    // on top.
    Label3 = addLabel(this, description, {descriptionLeft + 1, 8}, SmallFont(), QColor(255, 255, 255));
    Label3->setProperty("overlay", true);
    Label2 = addLabel(this, description, {descriptionLeft, 8}, SmallFont(), QColor(64, 64, 64));
    for (QLabel* label : {Label3, Label2}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFixedWidth(kDescriptionWidth);
    }

    labelLien = PlaceLabel(new ClickLabel(ModuleScriptLink(m_module), this), {}, SmallFont(false, true),
                           QColor(0, 0, 255));
    labelLien->setCursor(Qt::PointingHandCursor);
    // Centred under the description, around x = 211 + 150 = 361, and placed from Label2's bottom
    // edge, so it must come after Label2 has its text and size.
    labelLien->move(descriptionLeft + kDescriptionWidth / 2 - labelLien->width() / 2,
                    Label2->y() + Label2->height());
    labelLien->setVisible(!labelLien->text().isEmpty());
    // In strict mode a malformed address gives an invalid URL instead of being silently corrected.
    connect(labelLien, &ClickLabel::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(labelLien->text(), QUrl::StrictMode)); });

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setGeometry(kWidth - kMargin - 63, 33, 63, 23);
    Command1->setDefault(true);
    // Installed before the button is given the focus at the end, so that eventFilter sees the
    // first FocusIn too.
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    RichTextBox1 = new platform::RichTextBox(this);
    MarkOwnFormattedText(RichTextBox1);
    RichTextBox1->setReadOnly(true);
    // The height of 0 is meaningful: it stays so when there is no introduction, and both the
    // footer's position and showsIntroduction read it.
    RichTextBox1->setGeometry(8, kTextTop, kWidth - 16, 0);
    RichTextBox1->hide();
    const QByteArray text = ReadIntroduction(m_module);
    if (!text.isEmpty()) setIntroductionText(text);

    // Footer: the note, with the address as a link and the program title
    // standing out.
    auto* Label6 = new QLabel(this);
    Label6->setFont(SmallFont());
    Label6->setWordWrap(true);
    MarkOwnFormattedText(Label6);
    const QString email = kContactEmail.toHtmlEscaped();
    const QString title = kProgramTitle.toHtmlEscaped();
    QString second = FooterNoteSecondLine().toHtmlEscaped();
    // The text is escaped before any tag goes in, so what is searched for must be escaped too;
    // where a search finds nothing, the line stays as it is.
    second.replace(email, QStringLiteral("<a href=\"mailto:%1\" style=\"color:#0000ff\">%1</a>").arg(email));
    // Only a title with two spaces on each side is emphasised, and those become non-breaking ones
    // because rich text collapses runs of spaces.
    second.replace(QStringLiteral("  ") + title + QStringLiteral("  "),
                   QStringLiteral("&nbsp;&nbsp;<b style=\"color:#008000\">%1</b>&nbsp;&nbsp;").arg(title));
    Label6->setText(FooterNoteFirstLine().toHtmlEscaped() + QStringLiteral("<br>") + second);
    Label6->setOpenExternalLinks(true);
    // With an introduction the footer starts at 72 + 393 + 4 = 469, without one at 72 + 0 + 4 =
    // 76.
    const int footerTop = RichTextBox1->y() + RichTextBox1->height() + 4;
    // The height for a given width needs the word wrap and the text set above.
    const int footerHeight = Label6->heightForWidth(kWidth - 16);
    Label6->setGeometry(8, footerTop, kWidth - 16, footerHeight);

    setFixedSize(kWidth, footerTop + footerHeight + 6);
    CentreInsideScreen(this, ownerFrame);
    Command1->setFocus();
}

// Must run before the footer is placed, as the height it gives the text box pushes the footer
// down.
void A_Infos::setIntroductionText(const QByteArray& rtf) {
    RichTextBox1->setTextRTF(platform::fromAnsi(rtf));
    RichTextBox1->document()->setDocumentMargin(10);
    RichTextBox1->setFixedHeight(kTextHeight);
    RichTextBox1->show();
}

bool A_Infos::showsIntroduction() const {
    // The height is tested rather than the visibility, because a child does not count as visible
    // until the box itself is shown.
    return RichTextBox1->height() > 0;
}

// Defined here because the header only declares ClickLabel, and turning it into a QLabel needs its
// full definition.
QLabel* A_Infos::link() const {
    return labelLien;
}

bool A_Infos::eventFilter(QObject* watched, QEvent* event) {
    // The mouse follows the focus onto the OK button.
    if (watched == Command1 && event->type() == QEvent::FocusIn)
        QCursor::setPos(Command1->mapToGlobal(Command1->rect().center()));
    // The event is passed on, so the button still takes the focus as usual.
    return QDialog::eventFilter(watched, event);
}

// The OK button, Escape and the title bar's close button all end here through QDialog. The opener
// is brought back before the base class hides the box, and m_closed keeps a second call from doing
// it again.
void A_Infos::done(int result) {
    if (!m_closed) {
        m_closed = true;
        // The box goes back to where it was opened from, even when another
        // window has changed the shared values meanwhile: re-enabling the
        // wrong module window would leave the opener disabled for good.
        if (m_fromLauncher)
            ShowLauncher();
        else
            EnableModuleWindow(m_module, true);
    }
    QDialog::done(result);
}

A_Infos* ShowIntroductionBox(const QRect& ownerFrame) {
    auto* box = new A_Infos(ownerFrame);
    box->show();
    return box;
}

} // namespace vellumo::shell
