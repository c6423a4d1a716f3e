/*
 * Lets a test decide how each sound call turns out and see what was asked of the output. The
 * switches set the results, a failure leaves its code in errorCode, and only init, load, close and
 * unload are logged in calls; the rest show in plain fields.
 */
#pragma once
// A sound output that plays nothing: a length, a position the test moves,
// and the calls it was given.

#include "exercise/objects/soundplayer.h"

#include <QStringList>

namespace vellumo::exercise::testing {

class FakeSoundOutput : public SoundOutput {
public:
    bool present = true;
    bool initWorks = true, loadWorks = true, playWorks = true;
    int errorCode = 0;
    double len = 250000;
    double pos = 0;
    // Starts at -1, which shows a test that no volume has been set yet.
    int volume = -1;
    bool muted = false, paused = false, playing = false;
    QStringList calls;

    bool available() const override { return present; }
    bool init() override {
        calls << "init";
        if (!initWorks) errorCode = SoundOutputInitFailed;
        return initWorks;
    }
    void close() override { calls << "close"; }
    int error() const override { return errorCode; }
    bool load(int fd) override {
        calls << "load " + QString::number(fd);
        if (!loadWorks) errorCode = SoundUnknownFormat;
        // With initWorks false the load fails too, but sets no code of its own unless loadWorks is
        // also false.
        return loadWorks && initWorks;
    }
    void unload() override { calls << "unload"; }
    double length() const override { return len; }
    bool play() override {
        playing = playWorks;
        if (!playWorks) errorCode = SoundPlayFailed;
        return playWorks;
    }
    void stop() override { playing = false; }
    void setPaused(bool p) override { paused = p; }
    void setVolume(int v) override { volume = v; }
    void setMuted(bool m) override { muted = m; }
    double position() const override { return pos; }
    void setPosition(double p) override { pos = p; }
};

} // namespace vellumo::exercise::testing
