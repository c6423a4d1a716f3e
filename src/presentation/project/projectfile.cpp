// The presentation project file: the text of the current layout, its reader,
// and the reader of the older plain layout.

#include "presentation/project/ct_declarations.h"

#include "platform/ansi.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vellumo::presentation::CT_Declarations {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QStringList listItems(const QString& line, const QString& separator) {
    return shell::ListRows(line, separator);
}

using Lines = shell::EnvelopeFields;

// The scalar fields that both layouts keep on the same lines.
void readCommonFields(PresentationProject& p, const Lines& in) {
    in.into(4, p.OrigImageFile);
    in.into(5, p.OrigBackgroundImage);
    in.into(6, p.strFolderName);
    in.into(7, p.PageWeb);
    in.into(8, p.strTitre);
    in.into(9, p.strContent);
    in.into(10, p.strAffiche);
    in.take(11, [&](const QString& v) { p.ImageFile = shell::BareFileName(v); });
    in.into(12, p.ValLargeur);
    in.into(13, p.ValHauteur);
    in.take(14, [&](const QString& v) { p.strBackgroundImage = shell::BareFileName(v); });
    in.into(18, p.PictureFond);
    in.into(19, p.BaloonSize);
    in.into(20, p.BaloonTextColor);
    in.into(21, p.FonBulle);
    in.into(22, p.BaloonBold);
    in.into(23, p.BaloonItalic);
    in.into(24, p.BaloonUnderlined);
    in.into(25, p.TitelPlacement);
    in.into(26, p.TitelSize);
    in.into(27, p.TitelColor);
    in.into(28, p.TitelBold);
    in.into(29, p.TitelItalic);
    in.into(30, p.TitelUnderline);
    in.into(32, p.ZoneTexte);
}

// The paths the file names are read against the folder of the file, never
// against the current folder: the same name means the same place for the
// gate that judges it and for every reader.
// The names of the file read against its folder, and the project's gate
// begun with that very file before anything it names is looked at: whoever
// loads a project gets the gate of its file.
void beginOpening(PresentationProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    const QString folder = QFileInfo(path).absolutePath();
    for (QString* named : {&p.OrigImageFile, &p.OrigBackgroundImage, &p.strFolderName})
        *named = shell::ProjectNamedPath(*named, folder);
    p.FileGate.begin(p.strFolderName, judged);
}

// Builds the point table from the three parallel lists of a file. Lists of
// unequal length (a damaged file) leave the missing values empty rather
// than dropping what is there. Returns false when rows were left out.
bool fillPoints(PresentationProject& p, const QStringList& xs, const QStringList& ys,
                const QStringList& names, const QStringList& texts) {
    const qsizetype count = std::max({xs.size(), ys.size(), names.size()});
    for (qsizetype i = 0; i < count && !p.Points.isFull(); ++i)
        p.Points.append({names.value(i), xs.value(i), ys.value(i), texts.value(i)});
    return count <= kMaxPoints;
}

bool fillZones(PresentationProject& p, const QList<QStringList>& records) {
    for (const QStringList& fields : records) {
        if (!p.Zones.append(ZoneFromFields(fields))) return false;
    }
    return true;
}

// Notes a row's file named with its folder (a bare name lies in the working
// folder already): the opening copies it in under the bare name the row keeps.
void noteNamedSource(PresentationProject& p, const QString& path, const QString& field,
                     const QString& folder) {
    const QString bare = shell::BareFileName(field);
    if (bare.isEmpty() || bare == field) return;
    const QString source =
        QDir::isRelativePath(field) ? QFileInfo(path).absolutePath() + u'/' + field : field;
    for (const NamedSource& known : p.NamedSources)
        if (known.source == source && known.folder == folder && known.name == bare) return;
    p.NamedSources.push_back({source, folder, bare});
}

// Only for the zones read: a zone past the limit names nothing of the project.
void noteZoneSources(PresentationProject& p, const QString& path, const QList<QStringList>& records) {
    for (const QStringList& fields : records.mid(0, p.Zones.size())) {
        noteNamedSource(p, path, fields.value(2), QStringLiteral("img"));
        noteNamedSource(p, path, fields.value(4), QStringLiteral("media"));
    }
}

QRect messageFrame(const PresentationProject& p) {
    const PresentationEditorView* view = p.editorView();
    return view ? view->editorFrame() : QRect();
}

void tell(const PresentationProject& p, const QString& text) {
    shell::ShowMessage(text, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, messageFrame(p));
}

bool refuse(const PresentationProject& p, const QString& text) {
    tell(p, text);
    shell::appState().ProjectLoaded = false;
    return false;
}

// Zone records of the older layout's zone line. Its field separator ":|"
// and record separator "||" run together when the last field of a record is
// empty (":|||"); splitting at the first "||" would then cut the field
// separator in half and spill a "|" into the next record. So a ":" followed
// by an odd number of "|" is a field separator followed by record
// separators, by an even number a plain ":" followed by record separators.
// Text after the final record separator is not a record.
QList<QStringList> legacyZoneRecords(const QString& line) {
    QList<QStringList> records;
    QStringList fields;
    QString current;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = line[i];
        if (c == u':' && i + 1 < n && line[i + 1] == u'|') {
            qsizetype bars = 0;
            while (i + 1 + bars < n && line[i + 1 + bars] == u'|')
                ++bars;
            if (bars % 2 == 1) {
                fields << current;
                current.clear();
                i += 2;
            } else {
                current += c;
                i += 1;
            }
            continue;
        }
        if (c == u'|' && i + 1 < n && line[i + 1] == u'|') {
            fields << current;
            records << fields;
            fields.clear();
            current.clear();
            i += 2;
            continue;
        }
        current += c;
        ++i;
    }
    return records;
}

// A point name or zone field read from the older layout, made fit for the
// current one: each separator of the current layout in it loses a
// character, until none is left, and what would join the separator that
// follows it in a saved file into another one is cut (a name's last "¤"
// before "¤¤", a field's last ":" of "\:" or "|:" before "\:\" or "|:|").
// Otherwise the project would split differently at its next opening.
QString withoutSeparators(QString text, bool zoneField) {
    static const QString separators[] = {kItemSeparator, kTextSeparator, kFieldSeparator, kRecordSeparator};
    for (bool changed = true; changed;) {
        changed = false;
        for (const QString& separator : separators) {
            if (!text.contains(separator)) continue;
            text.replace(separator, separator.left(separator.size() - 1));
            changed = true;
        }
        if (!zoneField && text.endsWith(kTextSeparator[0])) text.chop(1), changed = true;
        if (zoneField && (text.endsWith(QLatin1String("\\:")) || text.endsWith(QLatin1String("|:"))))
            text.chop(1), changed = true;
    }
    return text;
}

} // namespace

QStringList SaveProjectLines(const PresentationProject& p) {
    QString xs, ys, names, zones, pictures;
    for (const PresentationPoint& point : p.Points) {
        xs += point.X + kItemSeparator;
        ys += point.Y + kItemSeparator;
        names += point.Name + kTextSeparator + point.Text + kItemSeparator;
    }
    for (const PresentationZone& zone : p.Zones)
        zones += ZoneRecord(zone) + kRecordSeparator;
    for (const QString& picture : p.ListImg)
        pictures += picture + kItemSeparator;

    QStringList fields; // lines 4 to 34
    fields << p.OrigImageFile << p.OrigBackgroundImage << p.strFolderName << p.PageWeb << p.strTitre
           << p.strContent << p.strAffiche << p.ImageFile << p.ValLargeur << p.ValHauteur
           << p.strBackgroundImage;
    fields << xs << ys << names;
    fields << p.PictureFond << p.BaloonSize << p.BaloonTextColor << p.FonBulle << p.BaloonBold
           << p.BaloonItalic << p.BaloonUnderlined << p.TitelPlacement << p.TitelSize << p.TitelColor
           << p.TitelBold << p.TitelItalic << p.TitelUnderline;
    fields << zones << p.ZoneTexte << pictures << p.LargeurBulle;
    // A line break inside a field would split its line and shift every line
    // after it: the whole project would be lost at the next opening. Other
    // control characters (from a hand-made or damaged file) would make every
    // save fail, so they become blanks too; tabs stay.
    static const QRegularExpression controls(QStringLiteral("\r\n|[\\x{0}-\\x{8}\\x{a}-\\x{1f}]"));
    for (QString& field : fields)
        field.replace(controls, QStringLiteral(" "));
    return shell::EnvelopeLines(shell::kPresentationModuleLine, fields);
}

QString SaveProjectText(const PresentationProject& project) {
    return SaveProjectLines(project).join(kCrLf);
}

shell::FileWriteResult WriteProjectFile(const PresentationProject& project, const QString& path) {
    return shell::WriteScrambledFile(path, SaveProjectText(project));
}

QString NotAProjectMessage() {
    return QStringLiteral("Ce fichier ne semble pas être un document ") + shell::kProgramTitle;
}

QString OtherModuleMessage() {
    return QStringLiteral(
        "Ce fichier ne semble pas avoir été enregistré\rpar Le module que vous avez lancé.");
}

QString SurplusRowsMessage() {
    return QStringLiteral("Ce projet contient plus de %1 zones ou plus de %2 points.\r\n"
                          "Les zones et les points au-delà de ces limites n'ont pas été chargés.")
        .arg(kMaxZones)
        .arg(kMaxPoints);
}

bool LoadProject(PresentationProject& p, const QString& path) {
    // Read once, from the file the gate judges.
    return LoadProject(p, path, shell::ReadJudgedProjectFile(path));
}

bool LoadProject(PresentationProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    shell::appState().ProjectLoaded = true;
    if (judged.tooLarge) return refuse(p, shell::ProjectFileTooLargeText());
    const QStringList lines = judged.read ? shell::ScrambleText(platform::fromAnsi(judged.bytes), 0)
                                                .value_or(QString())
                                                .split(QStringLiteral("\r\n"))
                                          : QStringList();
    if (lines.value(0) != shell::kEnvelopeGenerator) return refuse(p, NotAProjectMessage());
    if (lines.value(1) != shell::kPresentationModuleLine) return refuse(p, OtherModuleMessage());

    ResetProject(p);
    const Lines in{lines};
    readCommonFields(p, in);
    beginOpening(p, path, judged);
    in.into(34, p.LargeurBulle);
    if (p.LargeurBulle.isEmpty()) p.LargeurBulle = QStringLiteral("360");

    QStringList names, texts;
    for (const QString& item : listItems(in.at(17), kItemSeparator)) {
        const QStringList parts = item.split(kTextSeparator);
        names << parts[0];
        texts << parts.value(1);
    }
    bool complete = fillPoints(p, listItems(in.at(15), kItemSeparator), listItems(in.at(16), kItemSeparator),
                               names, texts);
    QList<QStringList> records;
    for (const QString& record : listItems(in.at(31), kRecordSeparator))
        records << record.split(kFieldSeparator);
    complete = fillZones(p, records) && complete;
    noteZoneSources(p, path, records);
    for (const QString& picture : listItems(in.at(33), kItemSeparator)) {
        p.ListImg << shell::BareFileName(picture);
        noteNamedSource(p, path, picture, QStringLiteral("img"));
    }

    if (!complete) tell(p, SurplusRowsMessage());
    return true;
}

bool LoadLegacyProject(PresentationProject& p, const QString& path) {
    return LoadLegacyProject(p, path, shell::ReadJudgedProjectFile(path));
}

bool LoadLegacyProject(PresentationProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    shell::appState().ProjectLoaded = true;
    if (judged.tooLarge) return refuse(p, shell::ProjectFileTooLargeText());
    const QString text = platform::fromAnsi(judged.bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    if (!lines.value(0).startsWith(kLegacyGeneratorPrefix)) return refuse(p, NotAProjectMessage());
    if (lines.value(1) != shell::kPresentationModuleLine) return refuse(p, OtherModuleMessage());

    ResetProject(p);
    const Lines in{lines};
    readCommonFields(p, in);
    beginOpening(p, path, judged);
    const QString comma = QStringLiteral(",");
    QStringList names = listItems(in.at(17), comma);
    for (QString& name : names)
        name = withoutSeparators(name, false);
    bool complete = fillPoints(p, listItems(in.at(15), comma), listItems(in.at(16), comma), names, {});
    // The older layout had no media: a fifth part of a record is not read.
    QList<QStringList> records = legacyZoneRecords(in.at(31));
    for (QStringList& fields : records) {
        fields = fields.mid(0, 4);
        for (QString& field : fields)
            field = withoutSeparators(field, true);
    }
    complete = fillZones(p, records) && complete;
    noteZoneSources(p, path, records);

    if (!complete) tell(p, SurplusRowsMessage());
    return true;
}

bool IsCurrentLayoutPath(const QString& path) {
    const QString extension = shell::GetFileExtension(path);
    return extension == QLatin1String("vpb") || extension == QLatin1String("vkb");
}

bool LoadProjectFile(PresentationProject& project, const QString& path) {
    return IsCurrentLayoutPath(path) ? LoadProject(project, path) : LoadLegacyProject(project, path);
}

} // namespace vellumo::presentation::CT_Declarations
