#pragma once
// The file a conversion request names, as the converter reads it: the
// folder the request was queued from is opened part by part from the root
// and the file in it, never following a link anywhere, and kept only when
// it is a regular file. ffmpeg and ffprobe are handed the opened file
// (openedName), and every output is made, renamed and removed relative to
// the held folder: a name changed into a link after the request was queued,
// even days later, leads nowhere.

#include "media/conversion.h"
#include "shell/heldfolder.h"

#include <QFile>
#include <QString>

#include <memory>

namespace vellumo::media {

class HeldSource {
public:
    enum class Opening {
        Opened,
        Missing,    // the folder or the file is not there
        Linked,     // the file, or a folder on its way, is a link
        NotRegular, // a folder, a pipe, a device...
    };
    // Opens path (absolute), closing what was held before.
    Opening open(const QString& path);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // The opened file under the name the system gives it
    // ("/proc/self/fd/N"): a program started by the converter is given it
    // and opens that very file (see ProcessSpec).
    QString openedName() const;
    // The opened file as it is now.
    FileIdentity identity() const;
    // What the held folder holds under the file's name now, the name itself
    // when it is a link; exists false when nothing.
    FileIdentity identityNow() const;
    // The room left on the held folder's disk; -1 when unknown.
    qint64 bytesAvailable() const;

    // The held folder's descriptor; -1 when none is held.
    int folder() const { return m_folder.valid() ? m_folder.fd() : -1; }
    // name (a file name in the held folder) made empty for writing, a file
    // there of that name replaced (never followed when a link); -1 on failure.
    int createOutput(const QString& name) const;
    // Removes name from the held folder (a link there is removed, never followed).
    void remove(const QString& name) const;
    // Gives the output made as written (its descriptor) the name to, when
    // from still names that very file; false otherwise.
    bool rename(const QString& from, int written, const QString& to) const;

private:
    Opening refusal(const QString& name, int openingError = 0);

    shell::HeldFolder m_folder;
    std::unique_ptr<QFile> m_file;
    QString m_name;
};

// Why a file was not converted, for the converter's list; "" for Opened.
QString HeldSourceRefusal(HeldSource::Opening opening);

} // namespace vellumo::media
