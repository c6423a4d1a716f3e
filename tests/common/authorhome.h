#pragma once
// A home folder of the test's own for the flows an author goes through in
// either module: HOME points at it, or at a link to it, while the object
// lives, with its Images and Documents folders; and the other projects the
// author opened before (each with its working folder elsewhere, recorded as
// the author's).

#include "shell/filegate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace vellumo::testing {

struct AuthorFlowCase {
    const char* name;
    bool linkedHome;
    int otherProjects;
};

inline constexpr AuthorFlowCase kAuthorFlowCases[] = {
    {"a plain home folder", false, 0},
    {"a home folder that is a link", true, 0},
    {"150 other projects opened before", false, 150},
};

class AuthorHome {
public:
    // A home below parent under a name of its own (round), per c.
    AuthorHome(const QString& parent, const AuthorFlowCase& c, int round) : m_former(qgetenv("HOME")) {
        const QString real = parent + QStringLiteral("/auteur%1").arg(round);
        m_path = real;
        m_ok = QDir().mkpath(real);
        if (c.linkedHome) {
            m_path = parent + QStringLiteral("/lien%1").arg(round);
            m_ok = m_ok && QFile::link(real, m_path);
        }
        m_ok = m_ok && QDir().mkpath(m_path + QStringLiteral("/Images")) &&
               QDir().mkpath(m_path + QStringLiteral("/Documents"));
        qputenv("HOME", QFile::encodeName(m_path));
    }
    ~AuthorHome() { qputenv("HOME", m_former); }
    AuthorHome(const AuthorHome&) = delete;
    AuthorHome& operator=(const AuthorHome&) = delete;

    bool ok() const { return m_ok; }
    // The home as HOME names it (the link when it is one).
    QString path() const { return m_path; }

    // count other projects of the author's, opened and saved with the given
    // extension, their working folders recorded as the author's.
    bool openOtherProjects(int count, const QString& extension) const {
        for (int i = 0; i < count; ++i) {
            const QString other = m_path + QStringLiteral("/Recus/projet%1").arg(i);
            const QString file = other + QStringLiteral("/projet.") + extension;
            if (!QDir().mkpath(other + QStringLiteral("/travail"))) return false;
            shell::ProjectFileGate gate;
            gate.begin(other + QStringLiteral("/travail"), file);
            gate.confirmWorkFolder(other + QStringLiteral("/travail"));
            gate.saved(file, shell::IdentifyFile(file));
        }
        return true;
    }

private:
    QByteArray m_former;
    QString m_path;
    bool m_ok = false;
};

} // namespace vellumo::testing
