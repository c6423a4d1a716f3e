/*
 * Builds one shared set of icons, popup menus and a wait list model, and matches menu captions to
 * icon numbers. The constructor first settles the icon theme, then loads the pictures in table
 * order, then builds the menus and gives their entries pictures through the same caption lookup
 * that GiveMenuPictures offers to other menus. The position of a row in kPicMenuSources is the
 * number used by PicMenu and by captionTable, so the tables have to change together. The first
 * call of instance creates widgets and therefore needs a running QApplication.
 */
#include "shell/ui/Util_Stock.h"

#include "shell/ui/startupwidgets.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QStringListModel>

#include <algorithm>
#include <array>
#include <utility>

namespace vellumo::shell {

namespace {

// Each picture comes from the icon theme when one of its names fits, and
// from our own drawings otherwise.
struct PictureSource {
    // A row fills either themeName or ownPicture and leaves the other null; loadPicture looks at
    // ownPicture first and takes themeName only when that is null.
    const char* themeName;
    const char* ownPicture;
};

// The order is the numbering: inserting or removing a row in the middle shifts the later pictures
// under captions that still hold the old numbers. Too many rows would not compile, but too few
// would silently leave null entries at the end, so kPicMenuCount must follow the number of rows.
constexpr std::array<PictureSource, Util_Stock::kPicMenuCount> kPicMenuSources{{
    {"document-open-symbolic", nullptr},                  // 0 load a project
    {"document-save-symbolic", nullptr},                  // 1 save
    {nullptr, "zone-export"},                             // 2 export a zone
    {nullptr, "zone-import"},                             // 3 import a zone
    {"document-new-symbolic", nullptr},                   // 4 reset
    {"document-properties-symbolic", nullptr},            // 5 parameters
    {nullptr, "zone-create"},                             // 6 create a zone
    {"process-stop-symbolic", nullptr},                   // 7 stop the operation
    {"document-edit-symbolic", nullptr},                  // 8 edit the text
    {nullptr, "title-edit"},                              // 9 edit the title
    {"edit-cut-symbolic", nullptr},                       // 10 cut-out, keep mode
    {nullptr, "zone-trace"},                              // 11 change the outline
    {"applications-multimedia-symbolic", nullptr},        // 12 attach a medium
    {nullptr, "zone-merge"},                              // 13 merge zones
    {"web-browser-symbolic", nullptr},                    // 14 create the web page
    {"view-refresh-symbolic", nullptr},                   // 15 refresh
    {"help-browser-symbolic", nullptr},                   // 16 documentation
    {"document-save-as-symbolic", nullptr},               // 17 save as
    {nullptr, "cutout-auto"},                             // 18 automatic cut-out
    {nullptr, "eraser-on"},                               // 19 eraser on
    {"system-run-symbolic", nullptr},                     // 20 start the cut-out
    {"x-office-document-symbolic", nullptr},              // 21 export the texts as RTF
    {"insert-image-symbolic", nullptr},                   // 22 add a picture object
    {"document-page-setup-symbolic", nullptr},            // 23 advanced page settings
    {"preferences-desktop-appearance-symbolic", nullptr}, // 24 interface preferences
    {"edit-delete-symbolic", nullptr},                    // 25 delete
    {nullptr, "zone-create-active"},                      // 26 zone being created
    {nullptr, "format-copy"},                             // 27 copy the format
    {nullptr, "format-paste"},                            // 28 paste the format
    {nullptr, "text-import"},                             // 29 import a text
    {nullptr, "text-export"},                             // 30 export the text
    {"edit-undo-symbolic", nullptr},                      // 31 undo
    {nullptr, "eraser-off"},                              // 32 eraser off
    {"document-revert-symbolic", nullptr},                // 33 restore a version
    {"video-x-generic-symbolic", nullptr},                // 34 add a media object
    {"insert-text-symbolic", nullptr},                    // 35 add a text object
    {nullptr, "cutout-erase"},                            // 36 cut-out, erase mode
    {nullptr, "select-contiguous"},                       // 37 contiguous selection
    {"color-select-symbolic", nullptr},                   // 38 select a colour everywhere
    {"zoom-fit-best-symbolic", nullptr},                  // 39 fit to the picture
    {nullptr, "media-convert"},                           // 40 convert waiting media
    {"view-reveal-symbolic", nullptr},                    // 41 show the objects
    {"view-conceal-symbolic", nullptr},                   // 42 hide the objects
    {nullptr, "contours-show"},                           // 43 show object contours
    {nullptr, "contours-hide"},                           // 44 hide object contours
    {nullptr, "places-show"},                             // 45 show place contours
    {nullptr, "places-hide"},                             // 46 hide place contours
}};

// Menu captions and their pictures, as the windows write them.
const std::vector<std::pair<QString, int>>& captionTable() {
    // Built and sorted once, on the first lookup. Sorting by falling length makes a prefix search
    // find the most specific caption: "Sauvegarder le projet sous..." gives 17, whereas the
    // shorter "Sauvegarder le projet" would also match that text and give 1. Rows of equal length
    // keep their written order, which cannot change a result, since two different captions of one
    // length cannot both begin the same text.
    static const std::vector<std::pair<QString, int>> table = [] {
        std::vector<std::pair<QString, int>> rows{
            {QStringLiteral("Charger un projet"), 0},
            {QStringLiteral("Charger image"), 0},
            {QStringLiteral("Sauvegarder le projet sous..."), 17},
            {QStringLiteral("Sauvegarder un projet sous..."), 17},
            {QStringLiteral("Sauvegarder le projet"), 1},
            {QStringLiteral("Sauvegarder un projet"), 1},
            {QStringLiteral("Enregistrer"), 1},
            {QStringLiteral("Exporter cette zone"), 2},
            {QStringLiteral("Importer une zone"), 3},
            {QStringLiteral("Réinitialiser"), 4},
            {QStringLiteral("Paramètres"), 5},
            {QStringLiteral("Créer une zone réactive"), 6},
            {QStringLiteral("Annuler l'opération en cours"), 7},
            {QStringLiteral("Arrêter le détourage"), 7},
            {QStringLiteral("Modifier le texte d'accompagnement"), 8},
            {QStringLiteral("Editer le texte"), 8},
            {QStringLiteral("Modifier le titre"), 9},
            {QStringLiteral("Editer le titre"), 9},
            {QStringLiteral("Détourage de la zone"), 10},
            {QStringLiteral("Modifier l'image de cette zone"), 10},
            {QStringLiteral("Modifier le tracé de la zone"), 11},
            {QStringLiteral("Modifier le tracé de cette zone"), 11},
            {QStringLiteral("Associer un fichier audio ou vidéo à la zone"), 12},
            {QStringLiteral("Associer un fichier audio ou vidéo à cette zone"), 12},
            {QStringLiteral("Fusionner cette zone avec"), 13},
            {QStringLiteral("Créer la page Web"), 14},
            {QStringLiteral("Rafraîchir l'affichage"), 15},
            {QStringLiteral("Documentation"), 16},
            {QStringLiteral("Automatique"), 18},
            {QStringLiteral("Gomme"), 19},
            {QStringLiteral("Lancer le détourage"), 20},
            {QStringLiteral("Exporter les textes en RTF"), 21},
            {QStringLiteral("Ajouter un objet image"), 22},
            {QStringLiteral("Configuration avancée de la page Web"), 23},
            {QStringLiteral("Préférences interface"), 24},
            {QStringLiteral("Supprimer ce point"), 25},
            {QStringLiteral("Supprimer cette zone"), 25},
            {QStringLiteral("Copier le format"), 27},
            {QStringLiteral("Coller le format"), 28},
            {QStringLiteral("Importer un texte"), 29},
            {QStringLiteral("Exporter le texte"), 30},
            {QStringLiteral("Annuler la dernière opération"), 31},
            {QStringLiteral("Restaurer une version antérieure"), 33},
            {QStringLiteral("Ajouter un objet média"), 34},
            {QStringLiteral("Ajouter un objet texte"), 35},
            {QStringLiteral("Adapter à l'image"), 39},
            {QStringLiteral("Convertir fichiers média en attente"), 40},
        };
        // A caption that begins like a shorter one must be tried first.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return rows;
    }();
    return table;
}

// A themed picture by its freedesktop name; themes that have no symbolic
// variant often have the full-colour one.
QIcon themePicture(const QString& name) {
    // The second lookup drops the nine characters of the suffix, so "edit-cut-symbolic" is tried
    // again as "edit-cut"; sizeof counts the terminating zero, hence the minus one. When neither
    // name is found the caller receives a null icon.
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() && name.endsWith(QLatin1String("-symbolic")))
        icon = QIcon::fromTheme(name.chopped(int(sizeof("-symbolic") - 1)));
    return icon;
}

// Own drawings are addressed by file name, so "zone-export" becomes "stock/zone-export.svg". A
// themed row that the theme lacks stays a null icon; there is no second source for it.
QIcon loadPicture(const PictureSource& source) {
    if (source.ownPicture)
        return PictureIcon(QStringLiteral("stock/%1.svg").arg(QLatin1String(source.ownPicture)));
    return themePicture(QLatin1String(source.themeName));
}

// Without a desktop that names an icon theme, Qt knows none: the program
// then takes the freedesktop theme it is installed with.
void ensureIconTheme() {
    // The paths Qt already knows stay in front and keep their priority; the system icon
    // directories are added behind them, without repeating one that is already listed.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& path : system)
        if (!paths.contains(path)) paths.append(path);
    QIcon::setThemeSearchPaths(paths);
    // "hicolor" is the freedesktop fallback theme, so finding only that name is treated like
    // finding none. A theme chosen by the desktop is left alone.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// The menu owns the returned action. The object name is the key that menuEntry searches for, so it
// must be unique within its menu and stay the same when the caption changes. The default shortcut
// is an empty sequence, which means none.
QAction* addEntry(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

// Walks the entries depth first, so a submenu's entries are handled before the entry that opens
// it, which can get a picture of its own. The source of the icons is a parameter because the
// constructor must not call instance() while the shared object is still being created; it passes
// its own PicMenu instead.
template <typename PictureOf> void givePictures(const QList<QAction*>& actions, const PictureOf& pictureOf) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu* submenu = action->menu()) givePictures(submenu->actions(), pictureOf);
        const int index = MenuPictureIndex(action->text());
        if (index >= 0) action->setIcon(pictureOf(index));
    }
}

} // namespace

// The object is never deleted, so the reference and the menus and icons behind it stay valid until
// the process ends. Only the first call runs the constructor.
Util_Stock& Util_Stock::instance() {
    static Util_Stock* stock = new Util_Stock();
    return *stock;
}

Util_Stock::Util_Stock() {
    // This has to come before the loop, because loadPicture asks the current theme at once and
    // chooses its fallback name from the result.
    ensureIconTheme();
    for (const PictureSource& source : kPicMenuSources)
        m_picMenu.append(loadPicture(source));

    // The popups have no parent, since a QMenu can only be the child of a widget and this object
    // is not one. They live as long as the shared object, which is never destroyed.
    m_mnuList3 = new QMenu();
    addEntry(m_mnuList3, QStringLiteral("EditTitle"), QStringLiteral("Editer le titre"));
    addEntry(m_mnuList3, QStringLiteral("EditText"), QStringLiteral("Editer le texte"));
    m_mnuList3->addSeparator();
    addEntry(m_mnuList3, QStringLiteral("Delete"), QStringLiteral("Supprimer ce point"));

    m_mnuList6 = new QMenu();
    addEntry(m_mnuList6, QStringLiteral("EditTitle"), QStringLiteral("Editer le titre"));
    addEntry(m_mnuList6, QStringLiteral("EditText"), QStringLiteral("Editer le texte"));
    addEntry(m_mnuList6, QStringLiteral("EditPicture"), QStringLiteral("Modifier l'image de cette zone"));
    addEntry(m_mnuList6, QStringLiteral("EditOutline"), QStringLiteral("Modifier le tracé de cette zone"));
    addEntry(m_mnuList6, QStringLiteral("AttachMedia"),
             QStringLiteral("Associer un fichier audio ou vidéo à cette zone"));
    m_mnuList6->addSeparator();
    // The trailing dots do not disturb the picture lookup: the table's "Fusionner cette zone avec"
    // is compared with the beginning of the caption only, and gives 13.
    addEntry(m_mnuList6, QStringLiteral("Merge"), QStringLiteral("Fusionner cette zone avec ..."));
    m_mnuList6->addSeparator();
    addEntry(m_mnuList6, QStringLiteral("Delete"), QStringLiteral("Supprimer cette zone"));

    m_mnuTextImg = new QMenu();
    addEntry(m_mnuTextImg, QStringLiteral("CopyFormat"), QStringLiteral("Copier le format"),
             QKeySequence(Qt::CTRL | Qt::Key_Q));
    addEntry(m_mnuTextImg, QStringLiteral("PasteFormat"), QStringLiteral("Coller le format"),
             QKeySequence(Qt::CTRL | Qt::Key_W));
    m_mnuTextImg->addSeparator();
    addEntry(m_mnuTextImg, QStringLiteral("ImportText"), QStringLiteral("Importer un texte"));
    addEntry(m_mnuTextImg, QStringLiteral("ExportText"), QStringLiteral("Exporter le texte"));
    m_mnuTextImg->addSeparator();
    addEntry(m_mnuTextImg, QStringLiteral("Undo"), QStringLiteral("Annuler la dernière opération"),
             QKeySequence(Qt::CTRL | Qt::Key_Z));

    // Runs after the menus are filled and m_picMenu is loaded; an entry added later would stay
    // without a picture unless givePictures were run again.
    for (QMenu* menu : {m_mnuList3, m_mnuList6, m_mnuTextImg})
        givePictures(menu->actions(), [this](int index) { return PicMenu(index); });

    m_lstWaitList = new QStringListModel(this);
}

// An index outside the list, such as the -1 that MenuPictureIndex returns for an unknown caption,
// yields a null icon instead of reading past the list.
QIcon Util_Stock::PicMenu(int index) const {
    return index >= 0 && index < m_picMenu.size() ? m_picMenu[index] : QIcon();
}

// The search covers the menu's direct entries, not those of submenus, and returns null for a null
// menu or an unknown name. The menu matters because names repeat: EditTitle exists in both
// m_mnuList3 and m_mnuList6.
QAction* Util_Stock::menuEntry(QMenu* menu, const QString& name) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Any index other than 0 gives the pause picture. The icon is looked up at each call and not kept
// in m_picMenu, and it can be null when the theme has neither variant.
QIcon Util_Stock::ImgSound(int index) const {
    return themePicture(index == 0 ? QStringLiteral("media-playback-start-symbolic")
                                   : QStringLiteral("media-playback-pause-symbolic"));
}

QIcon Util_Stock::ImgVolOnOff(int index) const {
    return themePicture(index == 0 ? QStringLiteral("audio-volume-high-symbolic")
                                   : QStringLiteral("audio-volume-muted-symbolic"));
}

// An empty size falls back to 16 by 16, so the painter has a real pixmap to work on. The fill
// comes first because a new pixmap's contents are undefined.
QPixmap Util_Stock::PicOblique(const QSize& size) const {
    QPixmap pixmap(size.isEmpty() ? QSize(16, 16) : size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    // Each line rises at 45 degrees, since it runs as far to the right as it goes up. Starting at
    // minus the height is what covers the upper left corner: at 16 by 16, x takes -16, -11, -6,
    // -1, 4, 9 and 14, and the first line just touches the corner at 0,0.
    for (int x = -pixmap.height(); x < pixmap.width(); x += 5)
        painter.drawLine(x, pixmap.height(), x + pixmap.height(), 0);
    painter.setPen(QColor(120, 120, 120));
    // Drawn last so that the frame covers the ends of the hatching. The rectangle is one pixel
    // smaller because drawRect with a one-pixel pen would otherwise put its right and bottom edges
    // outside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

// Reduces the caption to what the user reads: "&Enregistrer\tCtrl+S" becomes "Enregistrer" and
// gives 1. A doubled "&&" stands for a real ampersand, so it is parked as character 1 while the
// single accelerator marks are removed, then restored. The comparison is case-sensitive, and an
// empty caption gives -1.
int MenuPictureIndex(const QString& caption) {
    QString text = caption.section(u'\t', 0, 0);
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    for (const auto& [start, index] : captionTable())
        if (text.startsWith(start)) return index;
    return -1;
}

// The shared object is fetched only when a caption matches, so a list without known captions does
// not create it.
void GiveMenuPictures(const QList<QAction*>& actions) {
    givePictures(actions, [](int index) { return Util_Stock::instance().PicMenu(index); });
}

} // namespace vellumo::shell
