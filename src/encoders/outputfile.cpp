/*
 * Saves a file by filling a temporary in the target's folder and renaming it over the target. Open
 * must succeed first; Write then gathers bytes in a buffer that Flush hands to the descriptor, and
 * WriteAt patches bytes already counted. The first error stays in m_error, so callers may write
 * without checking and learn the outcome from Commit. The destructor removes whatever Commit did
 * not rename. Hooks reach an OutputFile through a thread-local pointer.
 */
#include "encoders/outputfile.h"

#include "encoders/status.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pixquill {

namespace {

constexpr size_t kBufferSize = 1 << 20;
// A picture is written to "." + its name + this marker + the writing
// process's id + "-" + eight hexadecimal digits, then renamed.
constexpr const char* kTemporaryMarker = ".pixquill-";

thread_local const TemporaryHooks* t_hooks = nullptr;

// A write may take fewer bytes than asked: if 600 of 1000 are taken, the loop goes on with the
// last 400. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// "a.png" gives ".", "/a.png" gives "/" and "/tmp/a.png" gives "/tmp".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

// Keeps a pointer, not a copy, so the hooks must outlive this object. Nested objects must end in
// reverse order for m_former to restore the right one.
TemporaryHooksInUse::TemporaryHooksInUse(const TemporaryHooks& hooks) : m_former(t_hooks) {
    t_hooks = &hooks;
}

TemporaryHooksInUse::~TemporaryHooksInUse() {
    t_hooks = m_former;
}

OutputFile::OutputFile(std::string filename)
    : m_filename(std::move(filename)), m_target(m_filename), m_hooks(t_hooks ? *t_hooks : TemporaryHooks{}) {}

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
    // The name is non-empty only between a successful Open and a successful Commit. m_folder is
    // closed last because unlinkat needs it.
    if (!m_tempName.empty()) {
        ::unlinkat(m_folder, m_tempName.c_str(), 0);
        Gone();
    }
    if (m_folder >= 0) ::close(m_folder);
}

// Token 0 means nothing to report; resetting it keeps a second call from reporting the same
// temporary twice.
void OutputFile::Gone() {
    if (m_hooks.gone && m_token != 0) m_hooks.gone(m_hooks.context, m_token);
    m_token = 0;
}

Status OutputFile::Open() {
    if (m_filename.empty() || m_filename.back() == '/') return FileStatus(m_filename, EISDIR);

    // Writing to a link writes the file it points to, as an ordinary save does.
    struct stat info {};
    mode_t keepMode = 0;
    if (::lstat(m_filename.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(m_filename.c_str(), resolved) != nullptr) m_target = resolved;
    }
    if (::stat(m_target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return FileStatus(m_filename, EISDIR);
        // A file the user may not write stays as it is, as if it were opened in place.
        if (::access(m_target.c_str(), W_OK) != 0) return FileStatus(m_filename, errno);
        // Mode 0100640 gives 0640, dropping the file type bits. 0 stands for no older file.
        keepMode = info.st_mode & 07777;
    }

    // The temporary is made, renamed and removed in the folder as it was
    // opened here, whatever its name leads to later.
    m_folder = ::open(FolderOf(m_target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) return FileStatus(m_filename, errno);
    const size_t slash = m_target.rfind('/');
    m_targetName = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::random_device random;
    // Only a name already taken (EEXIST) leads to another try, each with its own intend and gone.
    for (int attempt = 0; attempt < 32; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string name = "." + m_targetName.substr(0, 200) + kTemporaryMarker +
                           std::to_string(static_cast<long long>(::getpid())) + '-' + suffix;
        // Told before it exists: a crash from here on leaves the caller
        // what to remove.
        m_token = m_hooks.intend ? m_hooks.intend(m_hooks.context, m_folder, name.c_str()) : 0;
        // 0666 lets the umask decide the rights of a new file, as for any save.
        const int fd =
            ::openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (m_hooks.made && m_token != 0) m_hooks.made(m_hooks.context, m_token, fd);
            m_fd = fd;
            m_tempName = std::move(name);
            // The umask has already cut the mode given to openat, so the older file's rights are
            // set explicitly.
            if (keepMode != 0) ::fchmod(m_fd, keepMode);
            m_buffer.reserve(kBufferSize);
            return OkStatus();
        }
        // Saved first, since the gone hook may change errno.
        const int error = errno;
        Gone();
        if (error != EEXIST) return FileStatus(m_filename, error);
    }
    return FileStatus(m_filename, EEXIST);
}

void OutputFile::Fail(int error) {
    // An error of 0 becomes EIO, so a failure cannot pass for success.
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

bool OutputFile::Flush() {
    if (m_error != 0) return false;
    if (!m_buffer.empty() && !WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
        Fail(errno);
        return false;
    }
    m_buffer.clear();
    return true;
}

void OutputFile::Write(const void* data, size_t length) {
    if (m_error != 0 || m_fd < 0) return Fail(EBADF);
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_position += length;
    // With 1048000 bytes held, 1000 more would exceed 1048576, so the buffer is flushed first.
    // Blocks of kBufferSize or more then bypass it.
    if (m_buffer.size() + length > kBufferSize) {
        if (!Flush()) return;
        if (length >= kBufferSize) {
            if (!WriteAll(m_fd, bytes, length)) Fail(errno);
            return;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t length) {
    // Flushing puts the bytes to be replaced in the file; pwrite leaves the file offset alone, so
    // later writes still append. If Flush failed, its own error is kept over EBADF.
    if (m_fd < 0 || !Flush()) return Fail(EBADF);
    if (offset + length > m_position) return Fail(EINVAL);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, length, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        bytes += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
}

Status OutputFile::Commit() {
    if (m_fd < 0) return FileStatus(m_filename, EBADF);
    Flush();
    // Closed before the rename, so an error reported by close still leaves the target untouched.
    if (::close(m_fd) != 0) Fail(errno);
    m_fd = -1;
    if (m_error == 0 && ::renameat(m_folder, m_tempName.c_str(), m_folder, m_targetName.c_str()) != 0)
        Fail(errno);
    if (m_error != 0) return FileStatus(m_filename, m_error);
    m_tempName.clear();
    Gone();
    return OkStatus();
}

} // namespace pixquill
