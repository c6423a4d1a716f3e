#pragma once
// What the program says about itself: its version, its legal copyright text
// and the address that receives the users' suggestions. The windows show
// these in their headers and footers.

#include <QString>

namespace vellumo::shell {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 1;

inline const QString kLegalCopyright = QStringLiteral("Copyright \u00A9 2026 Vellumo");
inline const QString kContactEmail = QStringLiteral("contact@vellumo.example");

// "Version 1.00.0001": major as is, minor on two digits, revision on four.
QString VersionLine();
// The program title, a blank and the major version ("Vellumo 1").
QString TitleWithMajor();

} // namespace vellumo::shell
