// The cut-out editor's window driven from outside, as an author drives it:
// cutout_editor on a 4000x3000 photo under a virtual display of its own with
// openbox, each step an X test click (a keep fill, an erase fill, the cut
// along the outline), the screen polled every 10 ms until the picture in
// sight changes, then Ctrl+Z and the screen polled until it is back. The
// machine is loaded by `stress --cpu N`, started here 20 s before the first
// step and stopped at the end. Printed for each kind of step and for the
// undos: the median, the 95th percentile and the slowest, from the input to
// the picture on the screen, beside their goals: at the 95th percentile at
// most 25 ms with up to 6 stress workers and at most 35 ms with more (16:
// twice the processors of this machine), no step or undo over 100 ms; and
// the load average over a minute before and after.
//
//   cutout_window_benchmark STRESS [PHOTO] [--rounds N] [--perf FILE]
//
// PHOTO is scaled to 4000x3000 once, in a folder of its own (by default
// /usr/share/backgrounds/mate/nature/Storm.jpg, installed by
// scripts/setup.sh --benchmarks); each round is one step of each kind
// (30 rounds by default); --perf records the window's process with
// `perf record -g` while the steps run. VELLUMO_CUTOUT_EDITOR names another
// build of cutout_editor to drive, to set two builds side by side.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 10;
constexpr double kNoneSeenMs = 10000; // a step whose change never showed counts this long
constexpr double kSlowestGoalMs = 100;

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void SleepUntilMs(double ms) {
    timespec t{};
    t.tv_sec = time_t(ms / 1e3);
    t.tv_nsec = long((ms - double(t.tv_sec) * 1e3) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// A process in a process group of its own, so that it ends with what it started.
void StartInGroup(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    process.waitForStarted(20000);
}

void EndGroup(QProcess& process, int signal = SIGTERM) {
    if (process.state() == QProcess::NotRunning) return;
    ::kill(-pid_t(process.processId()), signal);
    if (!process.waitForFinished(20000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// The part of the screen where the picture shows, grabbed through shared memory.
class ScreenPart {
public:
    ScreenPart(Display* display, const QRect& area) : m_display(display), m_area(area) {
        const int screen = DefaultScreen(display);
        m_image =
            XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                            ZPixmap, nullptr, &m_shm, unsigned(area.width()), unsigned(area.height()));
        m_shm.shmid =
            shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(m_image->height), IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(display, &m_shm);
        XSync(display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
    }
    ~ScreenPart() {
        XShmDetach(m_display, &m_shm);
        XDestroyImage(m_image);
        shmdt(m_shm.shmaddr);
    }
    void grab() {
        XShmGetImage(m_display, DefaultRootWindow(m_display), m_image, m_area.x(), m_area.y(), AllPlanes);
    }
    size_t bytes() const { return size_t(m_image->bytes_per_line) * size_t(m_image->height); }
    std::vector<char> copy() const { return std::vector<char>(m_image->data, m_image->data + bytes()); }
    bool same(const std::vector<char>& other) const {
        return other.size() == bytes() && std::memcmp(other.data(), m_image->data, bytes()) == 0;
    }

private:
    Display* m_display;
    QRect m_area;
    XShmSegmentInfo m_shm{};
    XImage* m_image = nullptr;
};

// Polls the screen every 10 ms from since, until it shows something else
// than before (or, with back, the same again); the time from since to the
// grab that saw it.
double WaitForScreen(ScreenPart& screen, const std::vector<char>& before, bool back, double since) {
    for (double tick = since;; tick += kPollMs) {
        SleepUntilMs(tick);
        screen.grab();
        const double seen = NowMs();
        if (screen.same(before) == back) return seen - since;
        if (seen - since > kNoneSeenMs) return kNoneSeenMs;
    }
}

// Waits until the screen stays the same for half a second.
std::vector<char> Settled(ScreenPart& screen) {
    screen.grab();
    std::vector<char> last = screen.copy();
    double stableSince = NowMs();
    while (NowMs() - stableSince < 500) {
        SleepUntilMs(NowMs() + 50);
        screen.grab();
        if (!screen.same(last)) {
            last = screen.copy();
            stableSince = NowMs();
        }
    }
    return last;
}

void MovePointer(Display* d, QPoint at) {
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XSync(d, False);
}

// A click where the pointer is; the time it was sent.
double Click(Display* d) {
    const double sent = NowMs();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return sent;
}

double CtrlZ(Display* d) {
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L), z = XKeysymToKeycode(d, XK_z);
    const double sent = NowMs();
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, z, True, CurrentTime);
    XTestFakeKeyEvent(d, z, False, CurrentTime);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
    return sent;
}

struct Times {
    std::vector<double> ms;
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    // Nearest rank.
    double at(double q) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const size_t rank = size_t(std::ceil(q * double(s.size())));
        return s[std::min(s.size(), std::max<size_t>(rank, 1)) - 1];
    }
};

bool PrintTimes(const char* what, const Times& t, double p95Goal) {
    const bool p95Met = t.p95() <= p95Goal, slowestMet = t.slowest() <= kSlowestGoalMs;
    std::printf("  %-16s median %6.1f ms   95th percentile %6.1f ms, goal <= %.0f: %-6s   slowest %6.1f ms, "
                "goal <= %.0f: %-6s   over %zu\n",
                what, t.median(), t.p95(), p95Goal, p95Met ? "met" : "MISSED", t.slowest(), kSlowestGoalMs,
                slowestMet ? "met" : "MISSED", t.ms.size());
    return p95Met && slowestMet;
}

int Fail(const char* why) {
    std::fprintf(stderr, "cutout_window_benchmark: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 30;
    QString perfFile;
    QString photo = QStringLiteral("/usr/share/backgrounds/mate/nature/Storm.jpg");
    int stressWorkers = -1;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == QLatin1String("--perf") && i + 1 < args.size())
            perfFile = args[++i];
        else if (stressWorkers < 0)
            stressWorkers = args[i].toInt();
        else
            photo = args[i];
    }
    if (stressWorkers < 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: cutout_window_benchmark STRESS [PHOTO] [--rounds N] [--perf FILE]\n");
        return 2;
    }
    const double p95Goal = stressWorkers <= 6 ? 25 : 35;

    // The photo at 4000x3000, once.
    QTemporaryDir folder;
    QImage picture(photo);
    if (picture.isNull()) return Fail("cannot read the photo (scripts/setup.sh --benchmarks installs it)");
    const QString shown = folder.filePath(QStringLiteral("photo.png"));
    if (picture.size() != QSize(4000, 3000))
        picture = picture.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!picture.save(shown, "PNG", 100)) return Fail("cannot write the scaled photo");

    // A display of its own, with its window manager.
    QProcess server, manager, editor, stress, perf;
    StartInGroup(server, QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    if (number.trimmed().isEmpty()) return Fail("Xvfb gave no display");
    const QString name = u':' + QString::fromLatin1(number.trimmed());
    Display* d = XOpenDisplay(name.toLocal8Bit().constData());
    if (!d) return Fail("cannot open the display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor) || !XShmQueryExtension(d))
        return Fail("the display has no XTEST or MIT-SHM");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name);
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    manager.setProcessEnvironment(env);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.setStandardErrorFile(QProcess::nullDevice());
    StartInGroup(manager, QStringLiteral("openbox"), {});
    // openbox serves once it names itself on the root window.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    for (const double start = NowMs();;) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &items, &after, &data) == Success &&
                           items > 0;
        if (data) XFree(data);
        if (named) break;
        if (NowMs() - start > 30000) return Fail("openbox did not take the display");
        SleepUntilMs(NowMs() + 20);
    }

    // The window, and where it shows the picture.
    const QString said = folder.filePath(QStringLiteral("editor.txt"));
    editor.setProcessEnvironment(env);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.setStandardErrorFile(said);
    const QString program =
        qEnvironmentVariable("VELLUMO_CUTOUT_EDITOR", QStringLiteral(VELLUMO_CUTOUT_EDITOR));
    StartInGroup(editor, program, {shown});
    QRect area;
    QPoint outlineButton, modeButton;
    long long editorPid = 0;
    for (const double start = NowMs(); area.isEmpty();) {
        QFile file(said);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n')) {
                int x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, mx = 0, my = 0;
                if (std::sscanf(line.constData(),
                                "shown: picture %d %d %d %d outline %d %d mode %d %d pid %lld", &x, &y, &w,
                                &h, &ox, &oy, &mx, &my, &editorPid) == 9) {
                    area = QRect(x, y, w, h) & QRect(0, 0, 1920, 1080);
                    outlineButton = QPoint(ox, oy);
                    modeButton = QPoint(mx, my);
                }
            }
        if (editor.state() == QProcess::NotRunning) return Fail("cutout_editor ended");
        if (area.isEmpty() && NowMs() - start > 120000) return Fail("cutout_editor showed no picture");
        if (area.isEmpty()) SleepUntilMs(NowMs() + 20);
    }
    std::optional<ScreenPart> part(std::in_place, d, area);
    ScreenPart& screen = *part;
    // Seeds spread over the picture in sight, away from its edges.
    const auto seed = [&](int i) {
        return QPoint(area.x() + area.width() * (1 + (i * 3) % 7) / 8,
                      area.y() + area.height() * (1 + (i * 5) % 6) / 7);
    };

    if (stressWorkers > 0) {
        stress.setStandardOutputFile(QProcess::nullDevice());
        stress.setStandardErrorFile(QProcess::nullDevice());
        StartInGroup(stress, QStringLiteral("stress"),
                     {QStringLiteral("--cpu"), QString::number(stressWorkers)});
        if (stress.state() != QProcess::Running)
            return Fail("cannot start stress (scripts/setup.sh --benchmarks)");
        SleepUntilMs(NowMs() + 20000);
    }
    MovePointer(d, seed(0));
    Settled(screen);
    if (!perfFile.isEmpty()) {
        perf.setStandardOutputFile(QProcess::nullDevice());
        perf.setStandardErrorFile(QProcess::nullDevice());
        StartInGroup(perf, QStringLiteral("perf"),
                     {QStringLiteral("record"), QStringLiteral("-g"), QStringLiteral("-o"), perfFile,
                      QStringLiteral("-p"), QString::number(editorPid)});
    }

    const double loadBefore = LoadAverage();
    Times keep, erase, outline, undos, steps;
    int unseen = 0;
    // One step: the change it makes seen on the screen, then Ctrl+Z and the
    // picture before it seen again; a pause of an author's between steps.
    const auto step = [&](Times& kind, const std::function<double()>& act) {
        const std::vector<char> before = screen.copy();
        const double ms = WaitForScreen(screen, before, false, act());
        const double undoMs = WaitForScreen(screen, before, true, CtrlZ(d));
        unseen += (ms >= kNoneSeenMs) + (undoMs >= kNoneSeenMs);
        kind.ms.push_back(ms);
        steps.ms.push_back(ms);
        undos.ms.push_back(undoMs);
        SleepUntilMs(NowMs() + 150);
    };
    const auto switchMode = [&](QPoint back) {
        MovePointer(d, modeButton);
        Click(d);
        MovePointer(d, back);
        SleepUntilMs(NowMs() + 150);
    };
    screen.grab();
    for (int round = 0; round < rounds; ++round) {
        MovePointer(d, seed(2 * round));
        screen.grab();
        step(keep, [&] { return Click(d); });
        switchMode(seed(2 * round + 1));
        screen.grab();
        step(erase, [&] { return Click(d); });
        switchMode(outlineButton);
        screen.grab();
        step(outline, [&] { return Click(d); });
    }
    const double loadAfter = LoadAverage();
    EndGroup(perf, SIGINT);
    EndGroup(stress);

    std::printf("\nCut-out editor window, 4000x3000 photo, driven from outside, stress --cpu %d "
                "(load over a minute %.1f before, %.1f after):\n",
                stressWorkers, loadBefore, loadAfter);
    bool met = PrintTimes("keep fill", keep, p95Goal);
    met = PrintTimes("erase fill", erase, p95Goal) && met;
    met = PrintTimes("outline", outline, p95Goal) && met;
    met = PrintTimes("every step", steps, p95Goal) && met;
    met = PrintTimes("undo", undos, p95Goal) && met;
    if (unseen)
        std::printf("  %d steps or undos never seen on the screen within %.0f s\n", unseen,
                    kNoneSeenMs / 1e3);
    std::printf("  %s\n", met && !unseen ? "every goal met" : "MISSED");

    std::fflush(stdout);
    EndGroup(editor);
    part.reset();
    XCloseDisplay(d);
    EndGroup(manager);
    EndGroup(server);
    return 0;
}
