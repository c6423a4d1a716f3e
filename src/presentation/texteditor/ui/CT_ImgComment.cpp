/*
 * Runs the modal editor in which the author writes the formatted text of a zone or a point. The
 * constructor builds the window, loads the text and starts the undo history from it; after that,
 * changes in the box flow into the history and selection changes flow back into the toolbar.
 * Buttons, shortcuts and the popup menu share the same handlers. m_undoRestoring has to be set
 * around a change that must not be recorded by itself. cmdValid_Click fills m_buffer, which the
 * openers at the end read once exec() returns; a cancelled editor still holds the opening text
 * there.
 */
#include "presentation/texteditor/ui/CT_ImgComment.h"

#include "platform/ui/richtextbox.h"
#include "presentation/texteditor/textfiles.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/messages.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/plaintext.h"
#include "shell/ui/toolbargradient.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vellumo::presentation {

namespace {

const QString kTextFilter =
    QStringLiteral("Fichiers RTF (*.rtf)|*.rtf|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*");
const QString kPictureFilter = QStringLiteral(
    "Fichiers jpeg (*.jpg)|*.jpg|Fichiers bitmap (*.bmp)|*.bmp|Fichiers png (*.png)|*.png|Fichiers gif "
    "(*.gif)|*.gif|Tous (*.*)|*.*");

// Sizes in twips of the window's design, turned into pixels at 15 twips each.
constexpr int twips(int value) {
    // Integer division drops the remainder: 9405 gives 627 pixels, 400 gives 26 and 50 gives 3.
    return value / 15;
}

// The toolbar's strip: light grey at the top to darker grey at the bottom.
class GradientBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), shell::ToolbarGradient(height()));
        painter.setPen(palette().color(QPalette::Mid));
        // The strip's last pixel row is height() - 1; a line drawn at height() would fall outside
        // the widget.
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// The parent owns the button, so callers keep a plain pointer and delete nothing. 360 twips make
// it 24 pixels square, which leaves 4 pixels around the 16 pixel icon.
QToolButton* toolButton(QWidget* parent, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(twips(360), twips(360));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    return button;
}

// Checkable, so that RichTextBox1_SelChange can show the selection's state on it. A click also
// flips the check by itself, before the handler runs.
QToolButton* letterButton(QWidget* parent, const QString& letter, bool italic, bool underline,
                          const QString& tip) {
    QToolButton* button = toolButton(parent, tip);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    font.setItalic(italic);
    font.setUnderline(underline);
    button->setFont(font);
    button->setText(letter);
    button->setCheckable(true);
    return button;
}

QIcon colourSwatch(const QColor& colour) {
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    // An outline drawn with a one pixel pen is one pixel larger than its rectangle, so 13 by 13
    // frames the whole 14 pixel swatch. The temporary painter ends with this statement, before the
    // pixmap is handed to the icon.
    QPainter(&swatch).drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

} // namespace

// m_buffer starts as the text handed in, so a caller reading it after a cancelled edit gets that
// text back.
CT_ImgComment::CT_ImgComment(PresentationProject& project, const QString& itemName, const QString& itemText,
                             QWidget* parent)
    : QDialog(parent), m_project(project), m_itemName(itemName), m_openingText(itemText), m_buffer(itemText) {
    // Has to come first: the lines below use the text box, the frame, the button and the menu
    // entry it creates.
    buildWindow();
    setWindowTitle(TextEditorCaption(itemName));

    // Loading the text and setting the defaults both change the box; the flag keeps the
    // textChanged handler from recording them as edits.
    m_undoRestoring = true;
    RichTextBox1->setTextRTF(itemText);
    const bool isNew = itemText.isEmpty();
    const QString validCaption =
        isNew ? QStringLiteral("Valider la saisie") : QStringLiteral("Valider la modification");
    cmdValid->setToolTip(validCaption);
    mnuValider->setText(validCaption);
    if (isNew) {
        // A new item has no formatting of its own, so the starting format is set explicitly: left
        // aligned, 10 points, black.
        Frame2->setTitle(QStringLiteral("Texte de l'item"));
        RichTextBox1->setSelAlignment(0);
        RichTextBox1->setSelFontSize(10);
        RichTextBox1->setSelFontName(QStringLiteral("MS Sans Serif"));
        RichTextBox1->setSelColor(Qt::black);
    }
    m_undoRestoring = false;
    // The text as handed in is never an entry of the history.
    m_shownText = RichTextBox1->TextRTF();
    // Starts from the text read back from the box, not from itemText, because the box may write
    // the same text as different RTF. reject() compares with this read-back too, so an untouched
    // text raises no question.
    m_history.reset(m_shownText);
    RichTextBox1_SelChange();

    // The window sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Creates the widgets and connects them. Those the handlers need later are members; the others
// stay local and live as long as their Qt parent.
void CT_ImgComment::buildWindow() {
    setModal(true);
    // The window cannot shrink below 627 by 173 pixels, and opens at 627 by 392.
    setMinimumSize(twips(9405), twips(2600));
    resize(twips(9405), twips(5880));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menuBar = new QMenuBar(this);
    QMenu* mnuFichier = menuBar->addMenu(QStringLiteral("&Fichier"));
    connect(mnuFichier->addAction(QStringLiteral("Importer un texte")), &QAction::triggered, this,
            &CT_ImgComment::cmdImport_Click);
    connect(mnuFichier->addAction(QStringLiteral("Exporter le texte")), &QAction::triggered, this,
            &CT_ImgComment::cmdExport_Click);
    mnuFichier->addSeparator();
    mnuValider = mnuFichier->addAction(QStringLiteral("Valider"));
    // Shown in the menu; the text box's key handling runs it from the text.
    mnuValider->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // In this context the shortcut works only while a widget holding the action has the focus, so
    // it does not compete with eventFilter for Ctrl+Enter.
    mnuValider->setShortcutContext(Qt::WidgetShortcut);
    connect(mnuValider, &QAction::triggered, this, &CT_ImgComment::cmdValid_Click);
    mnuFichier->addSeparator();
    // reject is virtual, so this connection reaches CT_ImgComment::reject and its question about
    // unsaved text. The key in the caption is only text; eventFilter handles Escape.
    connect(mnuFichier->addAction(QStringLiteral("Quitter / Annuler     (Échap)")), &QAction::triggered, this,
            &QDialog::reject);
    // Comes after the last addAction, because the list passed holds just the actions present at
    // this moment.
    shell::GiveMenuPictures(mnuFichier->actions());
    layout->setMenuBar(menuBar);

    auto* toolbar = new GradientBar(this);
    toolbar->setFixedHeight(twips(400));
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(2, 0, 2, 1);
    tools->setSpacing(2);
    const shell::Util_Stock& stock = shell::Util_Stock::instance();
    const auto gap = [&] { tools->addSpacing(8); };

    cmdValid = toolButton(toolbar, {});
    cmdValid->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdValid, &QToolButton::clicked, this, &CT_ImgComment::cmdValid_Click);
    tools->addWidget(cmdValid);
    gap();
    auto* cmdExport = toolButton(toolbar, QStringLiteral("Exporter le texte"));
    cmdExport->setIcon(stock.PicMenu(30));
    connect(cmdExport, &QToolButton::clicked, this, &CT_ImgComment::cmdExport_Click);
    tools->addWidget(cmdExport);
    auto* cmdImport = toolButton(toolbar, QStringLiteral("Importer un texte"));
    cmdImport->setIcon(stock.PicMenu(29));
    connect(cmdImport, &QToolButton::clicked, this, &CT_ImgComment::cmdImport_Click);
    tools->addWidget(cmdImport);
    gap();

    BTbold = letterButton(toolbar, QStringLiteral("G"), false, false, QStringLiteral("(Ctrl+G)"));
    connect(BTbold, &QToolButton::clicked, this, &CT_ImgComment::BTbold_Click);
    BTitalic = letterButton(toolbar, QStringLiteral("I"), true, false, QStringLiteral("(Ctrl+I)"));
    connect(BTitalic, &QToolButton::clicked, this, &CT_ImgComment::BTitalic_Click);
    BTunderline = letterButton(toolbar, QStringLiteral("S"), false, true, QStringLiteral("(Ctrl+U)"));
    connect(BTunderline, &QToolButton::clicked, this, &CT_ImgComment::BTunderline_Click);
    Puces = toolButton(toolbar, QStringLiteral("(Ctrl+P)"));
    Puces->setCheckable(true);
    // Tries the symbolic theme icon, then the plain one. When the theme has neither, the icon is
    // null and the button shows a bullet character instead.
    Puces->setIcon(QIcon::fromTheme(QStringLiteral("format-list-unordered-symbolic"),
                                    QIcon::fromTheme(QStringLiteral("format-list-unordered"))));
    if (Puces->icon().isNull()) Puces->setText(QStringLiteral("•"));
    connect(Puces, &QToolButton::clicked, this, &CT_ImgComment::Puces_Click);
    BTcolor = toolButton(toolbar, {});
    BTcolor->setIcon(colourSwatch(Qt::black));
    connect(BTcolor, &QToolButton::clicked, this, &CT_ImgComment::BTcolor_Click);
    for (QToolButton* b : {BTbold, BTitalic, BTunderline, Puces, BTcolor})
        tools->addWidget(b);
    gap();

    LTtaille = new QComboBox(toolbar);
    LTtaille->addItems(TextSizeEntries());
    LTtaille->setFixedWidth(twips(615) + 12);
    // activated fires when the user picks an entry, not on setCurrentIndex. RichTextBox1_SelChange
    // can therefore move the lists to follow the selection without reformatting the text.
    connect(LTtaille, &QComboBox::activated, this, &CT_ImgComment::LTtaille_Click);
    LTalign = new QComboBox(toolbar);
    LTalign->addItems(TextAlignEntries());
    LTalign->setFixedWidth(twips(975) + 12);
    connect(LTalign, &QComboBox::activated, this, &CT_ImgComment::LTalign_Click);
    LTfont = new QComboBox(toolbar);
    LTfont->addItems(TextFontEntries());
    LTfont->setFixedWidth(twips(1575) + 12);
    connect(LTfont, &QComboBox::activated, this, &CT_ImgComment::LTfont_Click);
    for (QComboBox* list : {LTtaille, LTalign, LTfont})
        tools->addWidget(list);
    gap();

    auto* BTCopyFormat = toolButton(toolbar, QStringLiteral("Copier le format (Ctrl+Q)"));
    BTCopyFormat->setIcon(stock.PicMenu(27));
    connect(BTCopyFormat, &QToolButton::clicked, this, &CT_ImgComment::BTCopyFormat_Click);
    auto* BTPasteFormat = toolButton(toolbar, QStringLiteral("Coller le format (Ctrl+W)"));
    BTPasteFormat->setIcon(stock.PicMenu(28));
    connect(BTPasteFormat, &QToolButton::clicked, this, &CT_ImgComment::BTPasteFormat_Click);
    auto* cmdImgImport = toolButton(toolbar, QStringLiteral("Insérer une image"));
    cmdImgImport->setIcon(stock.PicMenu(22));
    connect(cmdImgImport, &QToolButton::clicked, this, &CT_ImgComment::cmdImgImport_Click);
    auto* cmdTextImgCancel = toolButton(toolbar, QStringLiteral("Annuler la dernière opération"));
    cmdTextImgCancel->setIcon(stock.PicMenu(31));
    connect(cmdTextImgCancel, &QToolButton::clicked, this, &CT_ImgComment::cmdTextImgCancel_Click);
    auto* barAide = toolButton(toolbar, QStringLiteral("Aide"));
    barAide->setIcon(stock.PicMenu(16));
    connect(barAide, &QToolButton::clicked, this, &CT_ImgComment::barAide_Click);
    for (QToolButton* b : {BTCopyFormat, BTPasteFormat})
        tools->addWidget(b);
    gap();
    for (QToolButton* b : {cmdImgImport, cmdTextImgCancel, barAide})
        tools->addWidget(b);
    tools->addStretch(1);
    layout->addWidget(toolbar);

    Frame2 = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(Frame2);
    auto* Label3 = new QLabel(QStringLiteral("Texte d'accompagnement de l'info-bulle"), Frame2);
    Label3->setStyleSheet(QStringLiteral("color: blue"));
    frameLayout->addWidget(Label3);
    RichTextBox1 = new platform::RichTextBox(Frame2);
    // The author formats the zone text here; its pictures are never read.
    shell::MarkOwnFormattedText(RichTextBox1);
    // The editor keeps its own history of whole texts.
    RichTextBox1->setUndoRedoEnabled(false);
    // The box then emits a signal instead of opening its own menu. The position comes in the box's
    // coordinates and is mapped to the screen, as QMenu::exec expects.
    RichTextBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichTextBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(RichTextBox1->mapToGlobal(at)); });
    connect(RichTextBox1, &platform::RichTextBox::SelChange, this, &CT_ImgComment::RichTextBox1_SelChange);
    // Typing and single format changes are recorded here. While m_undoRestoring is set nothing is
    // recorded, which lets the constructor, the undo and asOneChange alter the box without adding
    // an entry for each step.
    connect(RichTextBox1, &QTextEdit::textChanged, this, [this] {
        if (!m_undoRestoring) recordChange();
    });
    frameLayout->addWidget(RichTextBox1, 1);
    auto* frameHolder = new QVBoxLayout;
    frameHolder->setContentsMargins(twips(60), twips(50), twips(60), twips(60));
    frameHolder->addWidget(Frame2);
    layout->addLayout(frameHolder, 1);
}

// Includes the title bar and borders, unlike geometry(); the message boxes receive it as the place
// of the editor.
QRect CT_ImgComment::frame() const {
    return frameGeometry();
}

// Harmless to call more than once for a change: the history ignores a text equal to its current
// one.
void CT_ImgComment::recordChange() {
    m_history.record(RichTextBox1->TextRTF());
}

// Runs several box changes and records their combined result as one undo step. The former flag is
// put back rather than cleared, so in a nested call the inner one records nothing and the
// outermost records once.
template <typename Change> void CT_ImgComment::asOneChange(Change change) {
    const bool was = m_undoRestoring;
    m_undoRestoring = true;
    change();
    m_undoRestoring = was;
    if (!was) recordChange();
}

bool CT_ImgComment::eventFilter(QObject* watched, QEvent* event) {
    // isAncestorOf holds only for widgets within this same window. Open menus and list popups are
    // windows of their own, so Escape pressed there closes the popup and not the editor.
    if (event->type() == QEvent::KeyPress && isAncestorOf(qobject_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (EditorKeyCommand(key->key(), key->modifiers())) {
        case TextEditorKey::None:
            return QDialog::eventFilter(watched, event);
        case TextEditorKey::Bold:
            BTbold_Click();
            break;
        case TextEditorKey::Italic:
            BTitalic_Click();
            break;
        case TextEditorKey::Bullets:
            Puces_Click();
            break;
        case TextEditorKey::CopyFormat:
            BTCopyFormat_Click();
            break;
        case TextEditorKey::Underline:
            BTunderline_Click();
            break;
        case TextEditorKey::PasteFormat:
            BTPasteFormat_Click();
            break;
        case TextEditorKey::Undo:
            cmdTextImgCancel_Click();
            break;
        case TextEditorKey::Cancel:
            reject();
            break;
        case TextEditorKey::Validate:
            cmdValid_Click();
            break;
        }
        // The key stops here; otherwise the text box could also act on a combination such as
        // Ctrl+Z or Ctrl+I.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CT_ImgComment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Puts the caret in the text, so that the author can type at once without clicking past the
    // toolbar.
    RichTextBox1->setFocus();
    RichTextBox1_SelChange();
}

// ---- Closing

void CT_ImgComment::cmdValid_Click() {
    // The one place that changes m_buffer after construction. It must be filled before accept(),
    // since the openers read it as soon as exec() returns.
    m_buffer = RichTextBox1->TextRTF();
    // Compared with the text handed in, not with the last recorded one, so edits made and undone
    // again do not count by themselves.
    if (m_buffer != m_openingText) m_project.Saved = false;
    accept();
}

void CT_ImgComment::reject() {
    // Every way out without "Valider" (close box, Escape, "Quitter / Annuler")
    // comes here, and a changed text is never dropped unasked.
    if (!isVisible() || RichTextBox1->TextRTF() == m_shownText) {
        // The base version is called by name, because a plain reject() would enter this method
        // again. A window that is not visible closes without a question.
        QDialog::reject();
        return;
    }
    switch (
        shell::ShowMessage(QStringLiteral("Le texte a été modifié.\r\nSouhaitez-vous l'enregistrer\u00A0?"),
                           shell::ButtonsYesNoCancel, shell::IconQuestion, shell::kProgramTitle, frame())) {
    case shell::AnswerYes:
        // Ends in accept(), so exec() reports Accepted exactly as if the author had pressed the
        // validate button.
        cmdValid_Click();
        break;
    case shell::AnswerNo:
        QDialog::reject();
        break;
    default: // "Annuler": the editor stays open with the text as typed.
        break;
    }
}

void CT_ImgComment::barAide_Click() {
    const QString help =
        QCoreApplication::applicationDirPath() + u'/' + shell::kProgramTitle + QStringLiteral(".chm");
    // isFile() is false for a missing path and also for a folder of that name. The help opens in
    // the system's own viewer, and the editor does not wait for it.
    if (QFileInfo(help).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(help));
        return;
    }
    // Without the help file, the presentation module's introduction, shown
    // over the editor so that it can be read and closed.
    shell::appState().InfosFromLauncher = 0;
    // Both values belong to the state shared by the whole program and are set before the box is
    // constructed.
    shell::appState().ActiveModule = 1;
    shell::A_Infos box(frame());
    box.exec();
}

// ---- Undo

void CT_ImgComment::cmdTextImgCancel_Click() {
    // The history has already moved back when it returns the entry. Putting the text into the box
    // must not be recorded, or the next undo would bring back the very change just undone.
    const auto entry = m_history.undo();
    if (!entry) return;
    m_undoRestoring = true;
    RichTextBox1->setTextRTF(*entry);
    m_undoRestoring = false;
    RichTextBox1_SelChange();
}

// ---- Format tools

void CT_ImgComment::RichTextBox1_SelChange() {
    // Shows the selection's format on the tools. A missing value leaves its list or swatch as it
    // was, while a toggle shows unchecked, since an empty optional is not equal to true. With a 24
    // point selection, 24 / 2 - 4 = 8 lies past the last entry, so the size list does not move.
    if (const auto size = SizeEntryIndex(RichTextBox1->SelFontSize())) LTtaille->setCurrentIndex(*size);
    // The alignment serves directly as the list index, so a value outside the three entries is
    // ignored.
    if (const auto alignment = RichTextBox1->SelAlignment(); alignment && *alignment >= 0 && *alignment <= 2)
        LTalign->setCurrentIndex(*alignment);
    if (const auto font = FontEntryIndex(RichTextBox1->SelFontName())) LTfont->setCurrentIndex(*font);
    BTbold->setChecked(RichTextBox1->SelBold() == true);
    BTitalic->setChecked(RichTextBox1->SelItalic() == true);
    BTunderline->setChecked(RichTextBox1->SelUnderline() == true);
    if (const auto colour = RichTextBox1->SelColor()) BTcolor->setIcon(colourSwatch(*colour));
    Puces->setChecked(RichTextBox1->SelBullet() == true);
}

// Applies the opposite of state through the setter given. For a mixed selection no setter runs,
// but the refresh still matters: a click has already flipped the button's check, and this sets it
// back to what the text has. The focus then returns to the text so that typing goes on.
void CT_ImgComment::toggle(std::optional<bool> state, void (platform::RichTextBox::*set)(bool)) {
    if (const auto next = ToggledState(state)) (RichTextBox1->*set)(*next);
    RichTextBox1_SelChange();
    RichTextBox1->setFocus();
}

// The state comes from the text and not from the button, so Ctrl+G, which leaves the button
// untouched, gives the same result as a click.
void CT_ImgComment::BTbold_Click() {
    toggle(RichTextBox1->SelBold(), &platform::RichTextBox::setSelBold);
}

void CT_ImgComment::BTitalic_Click() {
    toggle(RichTextBox1->SelItalic(), &platform::RichTextBox::setSelItalic);
}

void CT_ImgComment::BTunderline_Click() {
    toggle(RichTextBox1->SelUnderline(), &platform::RichTextBox::setSelUnderline);
}

void CT_ImgComment::BTcolor_Click() {
    // Missing when the selection mixes colours; the dialog is then given no starting colour.
    const auto current = RichTextBox1->SelColor();
    // A cancelled dialog changes nothing.
    const auto chosen = shell::ChooseColor(
        current ? std::optional<int>(shell::QColorToColorValue(*current)) : std::nullopt, this);
    if (chosen) {
        RichTextBox1->setSelColor(shell::ColorValueToQColor(*chosen));
        // The swatch is set here because this handler does not go through RichTextBox1_SelChange.
        BTcolor->setIcon(colourSwatch(shell::ColorValueToQColor(*chosen)));
    }
    RichTextBox1->setFocus();
}

void CT_ImgComment::LTtaille_Click(int index) {
    // The size is read from the entry's own text, "12" giving 12.0, so the list stays the single
    // source of the sizes offered. An index of -1, no entry, changes nothing.
    if (index >= 0 && index < TextSizeEntries().size())
        RichTextBox1->setSelFontSize(TextSizeEntries()[index].toDouble());
    RichTextBox1->setFocus();
}

void CT_ImgComment::LTalign_Click(int index) {
    // The index is passed as the alignment itself, so the order of TextAlignEntries must keep
    // matching the values 0 left, 1 right and 2 centre.
    RichTextBox1->setSelAlignment(index);
    RichTextBox1->setFocus();
}

void CT_ImgComment::LTfont_Click(int index) {
    // The entry is used as the font name unchanged, which is also the text FontEntryIndex looks
    // for when the selection is shown again.
    if (index >= 0 && index < TextFontEntries().size())
        RichTextBox1->setSelFontName(TextFontEntries()[index]);
    RichTextBox1->setFocus();
}

void CT_ImgComment::Puces_Click() {
    // Does not use toggle(), which leaves a mixed selection alone: here a partly bulleted
    // selection loses its bullets, and a second press gives bullets to all of it.
    RichTextBox1->setSelBullet(ToggledBullet(RichTextBox1->SelBullet()));
    // Read back from the box, because a click has already flipped the check and may have left it
    // different from the text.
    Puces->setChecked(RichTextBox1->SelBullet() == true);
}

void CT_ImgComment::BTCopyFormat_Click() {
    // Values the selection mixes stay missing, and the record then keeps its earlier ones. After
    // copying Arial at 12 points, copying a selection of mixed fonts at 14 points leaves Arial at
    // 14. Bullets are not filled in, as the record has no field for them.
    TextSelectionFormat selection;
    selection.size = RichTextBox1->SelFontSize();
    selection.alignment = RichTextBox1->SelAlignment();
    selection.font = RichTextBox1->SelFontName();
    selection.bold = RichTextBox1->SelBold();
    selection.italic = RichTextBox1->SelItalic();
    selection.underline = RichTextBox1->SelUnderline();
    if (const auto colour = RichTextBox1->SelColor()) selection.color = colour->rgb();
    CopyTextFormat(copiedTextFormat(), selection);
}

void CT_ImgComment::BTPasteFormat_Click() {
    const CopiedTextFormat& format = copiedTextFormat();
    // Seven setters run, and each may report a change; grouped, they make one history entry, so a
    // single undo takes back the whole paste.
    asOneChange([&] {
        // The box refuses a size of 0 and an empty font name (nothing copied
        // yet); the other values still apply.
        RichTextBox1->setSelBold(format.bold);
        RichTextBox1->setSelItalic(format.italic);
        RichTextBox1->setSelUnderline(format.underline);
        RichTextBox1->setSelColor(QColor(format.color));
        RichTextBox1->setSelFontSize(format.size);
        RichTextBox1->setSelAlignment(format.alignment);
        RichTextBox1->setSelFontName(format.font);
    });
    // Refreshes the tools once the whole format is in place.
    RichTextBox1_SelChange();
}

void CT_ImgComment::showPopup(const QPoint& at) {
    QMenu* menu = shell::Util_Stock::instance().mnuTextImg();
    // Waits until the menu closes and returns null when it is dismissed without a choice.
    const QAction* chosen = menu->exec(at);
    if (!chosen) return;
    // Entries are recognised by object name, not by caption, so a caption can be reworded freely.
    // A renamed object has to be renamed here too, as an unknown name does nothing.
    const QString name = chosen->objectName();
    if (name == QLatin1String("CopyFormat"))
        BTCopyFormat_Click();
    else if (name == QLatin1String("PasteFormat"))
        BTPasteFormat_Click();
    else if (name == QLatin1String("ImportText"))
        cmdImport_Click();
    else if (name == QLatin1String("ExportText"))
        cmdExport_Click();
    else if (name == QLatin1String("Undo"))
        cmdTextImgCancel_Click();
}

// ---- Files and pictures

void CT_ImgComment::cmdExport_Click() {
    const QString path =
        shell::ShowSaveDialog(shell::appState().DialogStartFolder, QStringLiteral("rtf"), kTextFilter,
                              shell::TitleWithMajor() + QStringLiteral(" - Enregistrement du texte"),
                              m_itemName, QStringLiteral(" [CT_ImgComment_cmdExport_Click]"));
    // The path "0" stands for no file chosen, and the export ends without writing.
    if (path == QLatin1String("0")) return;
    exportText(path);
}

// Writes the text as the box holds it, validated or not, and leaves m_buffer and the project's
// Saved flag alone. The content is RTF whichever extension was chosen.
bool CT_ImgComment::exportText(const QString& path) {
    const shell::FileWriteResult written = WriteTextFile(path, RichTextBox1->TextRTF());
    if (!written.ok)
        shell::ShowMessage(written.error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           frame());
    return written.ok;
}

void CT_ImgComment::cmdImport_Click() {
    const QString path =
        shell::ShowOpenDialog(shell::appState().DialogStartFolder, QStringLiteral("rtf"), kTextFilter,
                              shell::TitleWithMajor() + QStringLiteral(" - Chargement du texte"), m_itemName);
    if (path == QLatin1String("0")) return;
    importText(path);
}

// Replaces the whole text with the file's. The project learns of it only if the author validates.
bool CT_ImgComment::importText(const QString& path) {
    const auto text = ReadTextFile(path);
    if (!text) {
        // The text in the box stays as it is.
        shell::ShowMessage(QStringLiteral("Le fichier ") + path + QStringLiteral(" ne peut pas être lu."),
                           shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, frame());
        return false;
    }
    // Grouped so that one undo brings back the text that stood before the import.
    asOneChange([&] { RichTextBox1->setTextRTF(*text); });
    RichTextBox1_SelChange();
    return true;
}

void CT_ImgComment::cmdImgImport_Click() {
    // Set just before the dialog because the text import and export dialogs use the same shared
    // start folder.
    shell::appState().DialogStartFolder = TextPictureStartFolder(m_project);
    const QString path =
        shell::ShowOpenDialog(shell::appState().DialogStartFolder, TextPictureDefaultExtension(m_project),
                              kPictureFilter, QStringLiteral("Sélectionnez un fichier image..."), {});
    if (path == QLatin1String("0")) return;
    insertPicture(path);
}

bool CT_ImgComment::insertPicture(const QString& path) {
    const TextPictureResult result = InsertTextPicture(m_project, path);
    // An empty message means the author has already been told of the problem, so a second box is
    // avoided.
    if (!result.inserted) {
        if (!result.message.isEmpty())
            shell::ShowMessage(result.message, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                               frame());
        return false;
    }
    // Reached once the picture is in the img folder, so the tag is not typed for a copy that
    // failed. An undo takes the tag out of the text but leaves the file and its ListImg entry.
    RichTextBox1->setSelText(result.tag);
    return true;
}

// ---- Openers

std::optional<QString> EditRichText(QWidget* parent, PresentationProject& project, const QString& itemName,
                                    const QString& text) {
    CT_ImgComment editor(project, itemName, text, parent);
    // A cancelled edit gives nothing, which lets the caller tell it apart from a text validated as
    // empty.
    if (editor.exec() != QDialog::Accepted) return std::nullopt;
    return editor.ItemTextBuffer();
}

bool EditItemText(QWidget* parent, PresentationProject& project, TextItemKind kind, int row) {
    const bool zone = kind == TextItemKind::Zone;
    // The row is checked against the list that kind selects, before the title or the text is read
    // from it.
    if (row < 0 || row >= (zone ? project.Zones.size() : project.Points.size())) return false;
    const QString name = zone ? project.Zones[row].Title : project.Points[row].Name;
    const QString text = zone ? project.Zones[row].Text : project.Points[row].Text;
    CT_ImgComment editor(project, name, text, parent);
    const bool validated = editor.exec() == QDialog::Accepted;
    // Read after a cancelled edit as well: the buffer then still holds the opening text, so
    // storing it puts the same text back, apart from the line breaks removed below.
    QString stored = editor.ItemTextBuffer();
    // A zone takes one line in the project file, and a line break inside its text would split that
    // line on saving.
    stored.remove(QStringLiteral("\r\n"));
    (zone ? project.Zones[row].Text : project.Points[row].Text) = stored;
    // Tells whether the author validated, not whether the text differs.
    return validated;
}

} // namespace vellumo::presentation
