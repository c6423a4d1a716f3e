#pragma once
// Places opened one part at a time from the root without following a link
// anywhere: a part that is a link, or has become one since it was judged,
// fails the opening rather than lead elsewhere. What is opened this way is
// then acted on through its descriptor, never by its name again. Shared by
// the project's gate and the converter, which opens the files its wait list
// names the same way.

#include <QString>

#include <functional>
#include <utility>

namespace vellumo::shell {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    int release() { return std::exchange(fd, -1); }
    void reset(int f = -1);
    bool valid() const { return fd >= 0; }
};

// RealPlace (filegate.h) of name, with look asked before each place on the
// way is looked at (whether it is a link, and where it leads): false stops
// there, and "" is returned. A check that a name still leads where it led
// looks only where it looked then.
QString RealPlaceLooking(const QString& name, const std::function<bool(const QString& place)>& look,
                         const QString& base = {});

// folder, an absolute path, held open (O_PATH, close-on-exec) part by part
// from the root, no part a link, "." and ".." refused. -1 on failure, with
// errno set (ELOOP or ENOTDIR where a link or a file stands, ENOENT where
// nothing does).
int OpenFolderWithoutLinks(const QString& folder);
// place, an absolute path, opened for reading (close-on-exec, never waiting
// on a pipe or a device) the same way, its last part no link either. -1 on
// failure, with errno set as above.
int OpenPlaceWithoutLinks(const QString& place);
// An open descriptor under the name the system gives it ("/proc/self/fd/N"):
// opening that name reaches this very file or folder, whatever its own
// name leads to now. A program started from here opens its own descriptor
// N by that name: it must inherit fd (see media's ProcessSpec).
QString OpenedDescriptorName(int fd);
// text, a message that may name what lies under place (an
// OpenedDescriptorName) by that name, naming it under shown instead: the
// author knows a file or folder by its path, never by its descriptor.
QString ShownUnder(const QString& text, const QString& place, const QString& shown);

} // namespace vellumo::shell
