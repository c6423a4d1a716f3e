#pragma once
// Where an author first saves a project of her own, for both modules' tests:
// each place the save dialog proposes or she can pick (her home folder
// itself, Documents, her desktop as her folder settings name it, a USB stick
// outside her home, a folder reached through a link of hers), her working
// folder in a folder of hers or beside the file; and the ways the program
// opens a project again. One ctest row per place.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vellumo::testing {

struct OwnProjectPlace {
    const char* name; // the ctest row's name
    // The folder she saves the file in, below her home ("" for the home
    // itself); "/cle" is a USB stick outside it.
    const char* folder;
    const char* work; // her working folder, below her home
};

inline const OwnProjectPlace kOwnProjectPlaces[] = {
    {"Maison", "", "Travail/cours"},
    {"Maison_TravailACote", "", "cours"},
    {"Documents", "Documents", "Travail/cours"},
    {"Bureau", "Bureau", "Travail/cours"},
    {"Bureau_TravailDedans", "Bureau", "Bureau/cours"},
    {"CleUsb", "/cle", "Travail/cours"},
    {"PartageParUnLien", "Raccourci/classe", "Travail/cours"},
};

// How a project of hers is opened again.
enum class Reopening {
    CommandLine, // a double click on the file, or its name on the command line
    OpenDialog,  // "Ouvrir" in the module's window
    Restore,     // put back as a dated version, then opened again in place
};
inline constexpr Reopening kReopenings[] = {Reopening::CommandLine, Reopening::OpenDialog,
                                            Reopening::Restore};
inline const char* ReopeningName(Reopening way) {
    switch (way) {
    case Reopening::CommandLine:
        return "ligne de commande";
    case Reopening::OpenDialog:
        return "Ouvrir";
    case Reopening::Restore:
        return "restauration";
    }
    return "";
}

inline std::string OwnProjectPlaceName(const ::testing::TestParamInfo<OwnProjectPlace>& info) {
    return info.param.name;
}

inline void PrintTo(const OwnProjectPlace& c, std::ostream* out) {
    *out << c.name;
}

// Her home below root while it lives: HOME points at it, her folder settings
// name "Bureau" her desktop, and the link "Raccourci" leads to a shared
// folder outside it.
class OwnProjectHome {
public:
    OwnProjectHome(const QString& root, const OwnProjectPlace& place)
        : m_root(root), m_place(place), m_former(qgetenv("HOME")) {
        m_home = root + QStringLiteral("/maison");
        m_userDirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/user-dirs.dirs");
        m_ok = QDir().mkpath(m_home + QStringLiteral("/Documents")) &&
               QDir().mkpath(m_home + QStringLiteral("/Bureau")) &&
               QDir().mkpath(m_home + QStringLiteral("/Images")) &&
               QDir().mkpath(root + QStringLiteral("/cle")) &&
               QDir().mkpath(root + QStringLiteral("/partage/classe")) &&
               QFile::link(root + QStringLiteral("/partage"), m_home + QStringLiteral("/Raccourci")) &&
               QDir().mkpath(QFileInfo(m_userDirs).absolutePath());
        QFile dirs(m_userDirs);
        m_ok = m_ok && dirs.open(QIODevice::WriteOnly) &&
               dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n") > 0;
        dirs.close();
        qputenv("HOME", QFile::encodeName(m_home));
    }
    ~OwnProjectHome() {
        qputenv("HOME", m_former);
        QFile::remove(m_userDirs);
    }
    OwnProjectHome(const OwnProjectHome&) = delete;
    OwnProjectHome& operator=(const OwnProjectHome&) = delete;

    bool ok() const { return m_ok; }
    QString home() const { return m_home; }
    // The project file she saves, named as the save dialog gives it.
    QString file(const QString& extension) const {
        const QString folder = QString::fromUtf8(m_place.folder);
        const QString in = folder.startsWith(u'/') ? m_root + folder
                           : folder.isEmpty()      ? m_home
                                                   : m_home + u'/' + folder;
        return in + QStringLiteral("/cours.") + extension;
    }
    QString work() const { return m_home + u'/' + QString::fromUtf8(m_place.work); }

private:
    QString m_root, m_home, m_userDirs;
    OwnProjectPlace m_place;
    QByteArray m_former;
    bool m_ok = false;
};

} // namespace vellumo::testing
