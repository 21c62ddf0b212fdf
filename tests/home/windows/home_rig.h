// HomeRig: a PageRig whose simulated amplifier has its Z-Wave module, with the shell hooks the
// home-control windows use recorded, a wait dialog stand-in, and the device events passed on.
#pragma once

#include "sim/sim_zwave.h"
#include "tests/support/page_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

namespace fenno::test {

struct HomeRig {
    explicit HomeRig(SimZWaveConfig config = FastZWave()) {
        // The raw pointer is taken before ownership moves into rig.sim, so zwave points into the
        // module the sim now owns.
        auto module = std::make_unique<SimZWave>(std::move(config));
        zwave = module.get();
        rig.sim.SetHomeControl(std::move(module));
        PageHooks& h = rig.context.Hooks();
        // Each hook is replaced with a lambda that records what a window showed, asked or started
        // in the public fields below, so tests read those fields and no real dialog appears.
        h.showInfo = [this](const QString& t, int) { infos << t; };
        h.ask = [this](const QString&, const QString& t) {
            questions << t;
            // Every question returns the current value of answer, so a test sets answer before the
            // click that asks.
            return answer;
        };
        h.runWaitJob = [this](const QString& t, int kind, int delay, int a1, int a2) {
            // The job start goes to the simulated device at once. The wait state is then rebuilt
            // from scratch, so running or finishing flags from an earlier job do not carry over.
            rig.dev.Home().SendZWaveJobStart(kind, a1, a2);
            wait = {};
            wait.pending = true;
            wait.kind = kind;
            wait.arg1 = a1;
            wait.arg2 = a2;
            waitText = t;
            waitDelay = delay;
            jobs << t;
        };
        h.waitState = [this] { return wait; };
        h.cancelPendingWait = [this] { wait.pending = false; };
        h.replacePendingWaitText = [this](const QString& t) { waitText = t; };
        h.setWaitText = [this](const QString& t) { waitText = t; };
        h.setWaitColour = [this](QRgb c) { waitColour = c; };
        // A positive ms marks the dialog as finishing later, and zero stops it at once.
        // finishedAfter keeps the last value, so tests wait on it, for example 1000 after a learn
        // result.
        h.finishWait = [this](int ms) {
            finishedAfter = ms;
            wait.finishing = ms > 0;
            if (ms == 0) wait.running = false;
        };
        h.runSyncDialog = [this](const QString& t) { syncTexts << t; };
        h.endSyncDialog = [this] { ++syncEnds; };
    }

    static SimZWaveConfig FastZWave() {
        SimZWaveConfig c;
        c.pressDelay = std::chrono::milliseconds(60);
        c.irLearnDelay = std::chrono::milliseconds(60);
        return c;
    }

    // The pending dialog opens, as the view's timer 5 would.
    void OpenWait() {
        // Only a wait started by runWaitJob and not cancelled opens, so a second call does
        // nothing.
        if (!wait.pending) return;
        wait.pending = false;
        wait.running = true;
    }

    // Passes the device's events to the windows until pred holds or the bound runs out.
    template <class Pred> bool PumpUntil(Pred pred, int boundMs = 5000) {
        QElapsedTimer t;
        t.start();
        // Each round forwards new events and then spins the Qt loop for up to 20 ms. pred is
        // checked only after a round, so a bound of zero returns false without checking.
        while (t.elapsed() < boundMs) {
            Forward();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (pred()) return true;
        }
        return false;
    }
    void Forward() {
        const auto all = rig.sink.Events();
        // forwarded counts the events already handled, so each recorded event reaches the windows
        // once across calls. Events with other ids are counted but not emitted.
        for (; forwarded < all.size(); ++forwarded) {
            const auto& e = all[forwarded];
            if (e.id == kEvRemoteKey) emit rig.events.remoteKeyLearned(e.w);
            if (e.id == kEvZWaveEvent) emit rig.events.zwaveEvent(e.w, e.l);
            if (e.id == kEvZWaveProgress) emit rig.events.zwaveProgress(e.w, e.l);
        }
    }
    // Marks every event recorded so far as handled without emitting it.
    void SkipEvents() { forwarded = rig.sink.Events().size(); }

    PageRig rig;
    SimZWave* zwave = nullptr;
    QStringList infos, questions, jobs, syncTexts;
    bool answer = true;
    WaitState wait;
    QString waitText;
    int waitDelay = -1;
    QRgb waitColour = 0;
    // It is -1 until finishWait runs, and tests reset it to -1 before waiting for a fresh value.
    int finishedAfter = -1;
    int syncEnds = 0;
    size_t forwarded = 0;
    // The key files are written under this directory, which is removed with the rig.
    QTemporaryDir docs;
};

} // namespace fenno::test
