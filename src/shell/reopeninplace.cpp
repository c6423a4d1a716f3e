#include "shell/reopeninplace.h"

#include <QDir>

#include <optional>
#include <utility>

namespace vellumo::shell {

namespace {

// One reopening at a time: a restore reopens its own project only, in the
// thread of the windows.
std::optional<HeldProject> g_reopening;

QString cleaned(const QString& path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

} // namespace

ReopeningInPlace::ReopeningInPlace(HeldProject held) {
    if (held.folder.valid() && !held.key.isEmpty()) g_reopening = std::move(held);
}

ReopeningInPlace::~ReopeningInPlace() {
    g_reopening.reset();
}

const HeldProject* ReopeningInPlace::of(const QString& path) {
    return g_reopening && !path.isEmpty() && cleaned(path) == cleaned(g_reopening->file) ? &*g_reopening
                                                                                          : nullptr;
}

const HeldProject* ReopeningInPlace::ofKey(const QString& key) {
    return g_reopening && !key.isEmpty() && key == g_reopening->key ? &*g_reopening : nullptr;
}

} // namespace vellumo::shell
