// One zone as a record of five fields, and the zone file that carries one
// zone from a presentation to another.

#include "presentation/project/ct_declarations.h"

#include "shell/paths.h"

namespace vellumo::presentation::CT_Declarations {

QString ZoneRecord(const PresentationZone& zone) {
    return QStringList{zone.Title, zone.Outline, zone.Picture, zone.Text, zone.Media}.join(kFieldSeparator);
}

PresentationZone ZoneFromFields(const QStringList& fields) {
    PresentationZone zone;
    zone.Title = fields.value(0);
    zone.Outline = fields.value(1);
    // The outline goes unchanged into the page's image map, so nothing but
    // numbers and commas may come through.
    if (!IsOutlineText(zone.Outline)) zone.Outline.clear();
    zone.Picture = shell::BareFileName(fields.value(2));
    zone.Text = fields.value(3);
    zone.Media = shell::BareFileName(fields.value(4));
    return zone;
}

PresentationZone ParseZoneRecord(const QString& record) {
    return ZoneFromFields(record.split(kFieldSeparator));
}

shell::FileWriteResult WriteZoneFile(const PresentationZone& zone, const QString& path) {
    return shell::WriteScrambledFile(path, ZoneRecord(zone));
}

std::optional<PresentationZone> ReadZoneFile(const QString& path) {
    const std::optional<QString> text = shell::ReadScrambledFile(path);
    if (!text || text->isEmpty()) return std::nullopt;
    // A zone file is one line; a line break inside a field would split the
    // project file's zone line when the project is saved.
    QString record = *text;
    record.remove(u'\r');
    record.remove(u'\n');
    return ParseZoneRecord(record);
}

ZoneImportResult ImportZoneFile(PresentationProject& project, const QString& path) {
    if (project.Zones.isFull())
        return {false,
                QStringLiteral("Ce projet contient déjà %1 zones\u00A0: aucune autre zone ne peut y être "
                               "importée.")
                    .arg(kMaxZones)};
    const std::optional<PresentationZone> zone = ReadZoneFile(path);
    if (!zone) return {};
    project.Zones.append(*zone);
    // The new zone exists only in memory until the project is saved.
    project.Saved = false;
    return {true, {}};
}

} // namespace vellumo::presentation::CT_Declarations
