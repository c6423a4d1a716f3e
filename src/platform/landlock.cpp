#include "platform/landlock.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The system's headers may be older than the running kernel: what later
// versions added is named here, with the kernel's own values.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace vellumo::platform {

namespace {

// The ruleset's description as the newest kernels read it; older ones are
// given only the part they know.
struct RulesetAttributes {
    __u64 handledFs = 0;
    __u64 handledNet = 0;
    __u64 scoped = 0;
};

constexpr __u64 kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr __u64 kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;
constexpr __u64 kExecute = LANDLOCK_ACCESS_FS_EXECUTE;
constexpr __u64 kWrite = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_TRUNCATE;
// What a rule on a file (not a folder) may allow.
constexpr __u64 kFileRights = kReadFile | kExecute | kWrite | LANDLOCK_ACCESS_FS_IOCTL_DEV;

// Every file right the kernel of version abi knows: all are forbidden but
// what a rule allows.
__u64 handledFs(int abi) {
    __u64 rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // version 1: execute to making links
    if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 5) rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    return rights;
}

// What the system keeps for every program, read (and run) by ffmpeg and
// its libraries: never anything of the user's.
struct SystemPlace {
    const char* path;
    __u64 rights;
};
constexpr SystemPlace kSystemPlaces[] = {
    {"/usr", kReadFile | kReadDir | kExecute},
    {"/bin", kReadFile | kReadDir | kExecute},
    {"/sbin", kReadFile | kReadDir | kExecute},
    {"/lib", kReadFile | kReadDir | kExecute},
    {"/lib32", kReadFile | kReadDir | kExecute},
    {"/lib64", kReadFile | kReadDir | kExecute},
    {"/libx32", kReadFile | kReadDir | kExecute},
    // The loader's cache and the libraries' settings.
    {"/etc", kReadFile | kReadDir},
    // The processor and memory layout the encoders size their threads by.
    {"/sys/devices/system", kReadFile | kReadDir},
    {"/proc/filesystems", kReadFile},
    {"/proc/cpuinfo", kReadFile},
    {"/dev/null", kReadFile | LANDLOCK_ACCESS_FS_WRITE_FILE},
    {"/dev/zero", kReadFile},
    {"/dev/urandom", kReadFile},
    {"/dev/random", kReadFile},
};

int createRuleset(const RulesetAttributes* attributes, size_t size, __u32 flags) {
    return int(::syscall(SYS_landlock_create_ruleset, attributes, size, flags));
}

// Allows rights beneath what fd is open on (a folder, or just a file); the
// rights a file cannot carry, and those the kernel does not know, are left
// out.
bool addRule(int ruleset, int fd, __u64 rights, __u64 handled) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) rights &= kFileRights;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & handled;
    rule.parent_fd = fd;
    return ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
}

bool addPath(int ruleset, const QByteArray& path, __u64 rights, __u64 handled) {
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT; // a system without it needs no rule for it
    const bool added = addRule(ruleset, fd, rights, handled);
    ::close(fd);
    return added;
}

} // namespace

namespace {

// The kernel has no Landlock: too old, or built or started without it.
bool NoLandlock(int error) {
    return error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

int LandlockAbi() {
    // Only a sure answer is kept: a kernel that could not answer now (out
    // of descriptors, of memory) is asked again next time.
    static std::atomic<int> known{-1};
    if (const int abi = known.load(); abi >= 0) return abi;
    const int version = createRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    const int error = errno;
    if (version < 0 && !NoLandlock(error)) return error > 0 ? -error : -EINVAL;
    known = version > 0 ? version : 0;
    return known;
}

QString ConfinementFailureText(ConfinementStep step, int error) {
    QString cause;
    switch (error) {
    case EMFILE:
    case ENFILE:
        cause = QStringLiteral("trop de fichiers ouverts");
        break;
    case ENOMEM:
        cause = QStringLiteral("mémoire insuffisante");
        break;
    case EPERM:
    case EACCES:
        cause = QStringLiteral("opération non permise");
        break;
    case E2BIG:
        cause = QStringLiteral("trop de règles");
        break;
    case ENOSYS:
    case EOPNOTSUPP:
        cause = QStringLiteral("opération non prise en charge");
        break;
    default:
        cause = QStringLiteral("erreur du système n°\u00A0%1").arg(error);
    }
    return (step == ConfinementStep::Rules
                ? QStringLiteral("le système n'a pas pu en créer les règles\u00A0: ")
                : QStringLiteral("le système a refusé d'en appliquer les règles\u00A0: ")) +
           cause;
}

FileConfinement::~FileConfinement() {
    release();
}

void FileConfinement::release() {
    if (m_ruleset >= 0) ::close(m_ruleset);
    m_ruleset = -1;
}

std::unique_ptr<FileConfinement>
FileConfinement::Build(const QList<int>& readable, const QList<int>& writable, const QString& programFolder) {
    auto confinement = std::make_unique<FileConfinement>();
    const int abi = LandlockAbi();
    if (abi == 0) return confinement;
    if (abi < 0) {
        confinement->m_error = -abi;
        return confinement;
    }
    RulesetAttributes attributes;
    attributes.handledFs = handledFs(abi);
    size_t size = sizeof attributes.handledFs;
    if (abi >= 4) {
        // No rule allows a port: no connection, no listening.
        attributes.handledNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
        size += sizeof attributes.handledNet;
    }
    if (abi >= 6) {
        attributes.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
        size += sizeof attributes.scoped;
    }
    const int ruleset = createRuleset(&attributes, size, 0);
    if (ruleset < 0) {
        // The kernel told its version: it has Landlock, and a refusal now,
        // whatever it says (ENOSYS, EOPNOTSUPP included, as a system-call
        // filter answers), starts nothing.
        confinement->m_error = errno > 0 ? errno : EINVAL;
        return confinement;
    }
    confinement->m_ruleset = ruleset;
    bool ok = true;
    for (const SystemPlace& place : kSystemPlaces)
        ok = addPath(ruleset, place.path, place.rights, attributes.handledFs) && ok;
    if (!programFolder.isEmpty())
        ok = addPath(ruleset, QFile::encodeName(programFolder), kReadFile | kReadDir | kExecute,
                     attributes.handledFs) &&
             ok;
    for (const int fd : readable)
        ok = addRule(ruleset, fd, kReadFile, attributes.handledFs) && ok;
    for (const int fd : writable)
        ok = addRule(ruleset, fd, kReadFile | kWrite, attributes.handledFs) && ok;
    // A rule missing only narrows what the child may do: it fails on what
    // it needed rather than reach further.
    if (!ok) qWarning("Landlock: a rule could not be added (error %d)", errno);
    return confinement;
}

int FileConfinement::enter() const noexcept {
    if (m_error != 0) return m_error;
    if (m_ruleset < 0) return 0;
    // The child's own entries in /proc (its state, its limits), known by
    // number only once it runs. What they lead to (its descriptors, its
    // current folder) is judged where it lies.
    const int self = ::open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (self >= 0) {
        landlock_path_beneath_attr rule{};
        rule.allowed_access = kReadFile | kReadDir;
        rule.parent_fd = self;
        ::syscall(SYS_landlock_add_rule, m_ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
        ::close(self);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_landlock_restrict_self, m_ruleset, 0) != 0)
        return errno > 0 ? errno : EINVAL;
    return 0;
}

} // namespace vellumo::platform
