#pragma once
// "Modification de l'item": edits one movable picture, audio or video
// object (its name, its file), deletes it, or plays an audio or video one in
// the media picker.

#include "exercise/project/exerciseproject.h"
#include "shell/heldchoice.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vellumo::exercise {

class DD_ObjMedia : public QDialog {
    Q_OBJECT
public:
    // Edits row project.EditedObjectIndex[0], centred on the window that shows the project.
    explicit DD_ObjMedia(ExerciseProject& project, QWidget* parent = nullptr);

    // "Visualiser" / "Ecouter": the media picker on this row (mode 4).
    std::function<void()> onPreview;

    void modify();   // "Modifier": chooses the new file
    void validate(); // "Valider"
    void remove();   // "Supprimer"
    // After the picker replaced the row: the name box shows the row's name,
    // so a later Valider does not write the old name back.
    void reloadName();

    QLineEdit* nameBox() const { return m_name; }
    QGroupBox* previewFrame() const { return m_frame; }
    QPushButton* previewButton() const { return m_preview; }
    QString newPath() const { return m_newPath; }
    // A file chosen with Modifier: held as it is handed over (TakeObjectFile);
    // kept only when it may be taken.
    void setNewPath(const QString& path);

private:
    ExerciseProject& m_project;
    int m_row;
    QString m_newPath;
    shell::HeldChoice m_choice; // m_newPath as held when it was chosen
    QLineEdit* m_name;
    QGroupBox* m_frame;
    QLabel* m_previewLabel;
    QPushButton* m_preview;
};

} // namespace vellumo::exercise
