#pragma once
// "Information sur les fichiers média": which web formats of an attached
// file lie in the media folder, which are missing, and "Convertir le
// fichier", which hands a request to the converter window or queues it.

#include "media/mediaattach.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QGroupBox;

namespace vellumo::media {

class Pr_MediaInfo : public QDialog {
    Q_OBJECT
public:
    // heldWorkFolder: the working folder where the project's gate holds it,
    // which a conversion request names (see CheckFormats).
    // leftOut: the files beside the chosen one that the attach left out
    // (CopyResult::leftOut), told in a frame of their own. copied: the
    // formats the act wrote into media; present: those lying there now
    // (FormatsInMedia), told apart from the copies and never asked for.
    Pr_MediaInfo(const QString& fileName, const QString& workFolder, const QStringList& copied,
                 QWidget* parent = nullptr, const QString& heldWorkFolder = {},
                 const QStringList& leftOut = {}, const QStringList& present = {});

    const FormatCheck& check() const { return m_check; }
    QPushButton* convertButton() const { return m_convert; }
    QGroupBox* missingFrame() const { return m_missing; }
    QGroupBox* copiedFrame() const { return m_copied; }
    QGroupBox* presentFrame() const { return m_present; }
    QLabel* comment() const { return m_comment; }
    // Why no conversion is offered, shown when the converter can make none
    // of the missing formats.
    QLabel* noConversionNote() const { return m_noConversion; }
    // The files left out beside the chosen one; hidden when none.
    QGroupBox* leftOutFrame() const { return m_leftOut; }

    // "Convertir le fichier": sets the shared ConversionRequest for the
    // opener, or queues it (after a question) while a converter works.
    void convert();

private:
    FormatCheck m_check;
    QLabel* m_comment;
    QGroupBox* m_missing;
    QGroupBox* m_copied = nullptr;
    QGroupBox* m_present = nullptr;
    QPushButton* m_convert;
    QLabel* m_noConversion = nullptr;
    QGroupBox* m_leftOut = nullptr;
};

} // namespace vellumo::media
