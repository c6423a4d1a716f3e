/*
 * Builds the texts of a module's introduction box and reads its introduction file. The file's text
 * is turned into a checksum and compared with the one listed for the module, and its bytes are
 * handed out only when the two agree. The folder it is read from is shared state:
 * SetIntroductionFolder changes it for later reads.
 */
#include "shell/introduction.h"

#include "platform/ansi.h"
#include "shell/appstate.h"
#include "shell/programinfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace vellumo::shell {

namespace {

// The two scales belong with the shipped introduction files: changing either
// changes every expected checksum below.
constexpr double kGrowthScale = 100000.0;
constexpr double kResultScale = 1e12;

// Created on first use and returned by reference, so the getter and the setter work on the same
// string.
QString& introductionFolderOverride() {
    static QString folder;
    return folder;
}

} // namespace

// Each character multiplies the value by 1 + position * code / (length * 100000), so order counts:
// "AB" gives about 1.0009852145 and "BA" about 1.0009802145 before scaling. An empty text skips
// the loop, and with it the division by a zero length.
QString TextChecksum(const QString& text) {
    const QByteArray codes = platform::toAnsi(text);
    const double length = double(codes.size());
    double value = 1.0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const double position = double(i + 1);
        // Without the unsigned cast, codes above 127 would turn negative where char is signed: 233
        // would count as -23.
        const double code = double(static_cast<unsigned char>(codes[i]));
        value += value * (position * code) / (length * kGrowthScale);
    }
    // Format 'f' with no decimals writes plain digits; an exponent would never match the expected
    // texts.
    return QString::number(std::floor(value * kResultScale), 'f', 0);
}

bool CheckString(const QString& text, const QString& expected) {
    return TextChecksum(text) == expected;
}

QString IntroductionFileName(int module) {
    return QStringLiteral("readme%1.rtf").arg(module);
}

QString ExpectedIntroductionChecksum(int module) {
    switch (module) {
    case 1:
        return QStringLiteral("4547381654535");
    case 2:
        return QStringLiteral("3619929632377");
    default:
        return QString();
    }
}

// Setting an empty folder brings back the program's own.
QString IntroductionFolder() {
    const QString& folder = introductionFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetIntroductionFolder(const QString& folder) {
    introductionFolderOverride() = folder;
}

// A file that can't be opened and one whose checksum differs both give an empty array, so the
// caller can't tell them apart.
QByteArray ReadIntroduction(int module) {
    QFile file(IntroductionFolder() + u'/' + IntroductionFileName(module));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!CheckString(platform::fromAnsi(bytes), ExpectedIntroductionChecksum(module))) return {};
    return bytes;
}

// Any module other than 2 gets the second text, where the width is fixed and exercisePageWidth is
// ignored.
QString ModuleDescription(int module, int exercisePageWidth) {
    if (module == 2)
        return QStringLiteral("Glisser-déplacer d'images d'objets sur une image de fond.\r"
                              "Taille maximale conseillées des images : largeur %1.\r"
                              "Utilise le script jquery.pep.js de Brian Gonzalez")
            .arg(exercisePageWidth);
    // The tooltip script of the presentation pages is written for this
    // program, so its line credits no outside author.
    return QStringLiteral("Intégration d'mages dans une page Web interactive.\r"
                          "Taille maximale conseillée des images : largeur 700\r"
                          "Utilise le script wz_tooltip.js écrit pour ") +
           kProgramTitle;
}

QString ModuleScriptLink(int module) {
    return module == 2 ? QStringLiteral("http://pep.briangonzalez.org") : QString();
}

QString FooterNoteFirstLine() {
    return QStringLiteral(
        "NB : Ce petit utilitaire est éventuellement appelé à subir des modifications si les "
        "utilisateurs suggèrent des améliorations.");
}

QString FooterNoteSecondLine() {
    return QStringLiteral("Envoyez un courriel à l'adresse suivante : ") + kContactEmail +
           QStringLiteral(" en précisant bien \"  ") + kProgramTitle +
           QStringLiteral("  \" dans la ligne 'Objet'.");
}

} // namespace vellumo::shell
