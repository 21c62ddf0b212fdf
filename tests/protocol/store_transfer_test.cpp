// Moving the device from one complete set of settings to another by sending what differs.
#include "eq/eq_block.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/store_transfer.h"
#include "sim/sim_device.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fenno;

namespace {

// Hands every payload to a simulated device, as a link would, and counts them.
class SimTransport : public Transport {
  public:
    explicit SimTransport(SimDevice& sim) : m_sim(sim) {}
    bool IsNetwork() const override { return false; }
    // Delivers each payload synchronously, so once a command returns the simulator's memory
    // already shows it; sent counts payloads for the tests that bound traffic.
    int SendPayload(const uint8_t* payload, size_t length, bool) override {
        ++sent;
        m_sim.HandlePayload(payload, length);
        return int(length);
    }
    int sent = 0;

  private:
    SimDevice& m_sim;
};

// A store, its commands and the device they reach.
struct Side {
    // Declared before link and cmd, which are built from references to sim, store and state, so
    // those exist first.
    SimDevice sim;
    ParamStore store;
    DeviceState state;
    SimTransport link{sim};
    Commands cmd{store, state};
    // The store starts from the factory image with values derived from it, the memory a fresh
    // simulator also holds, so two new sides compare equal.
    Side() {
        store.LoadFactoryImage();
        store.ApplyDeviceImage();
        cmd.SetTransport(&link);
    }
};

struct Edit {
    const char* name;
    std::function<void(Commands&)> apply;
};

// Each edit goes through one side's Commands, so it changes both that side's store and its
// simulator's memory.
const Edit kEdits[] = {
    {"music volume", [](Commands& c) { c.SetParam(kMusicVolume.module, kMusicVolume.index, 9.0); }},
    {"mic volume", [](Commands& c) { c.SetParam(kMicVolume.module, kMicVolume.index, 20.0); }},
    {"output band",
     [](Commands& c) { c.SetEqBand(kFirstOutputBlock + 2, 4, 1, 1250, -4.5f, 2.2f); }},
    {"record EQ band", [](Commands& c) { c.SetEqBand(kRecordEqBlock, 1, 1, 800, 3.0f, 1.0f); }},
    {"compressor", [](Commands& c) { c.SetChannelCompressor(3, -20.0f, 4.0f, 10.0f, 200.0f); }},
    {"delay mode", [](Commands& c) { c.SetDelayMode(1, 0); }},
    {"surround level", [](Commands& c) { c.SetSurroundLevel(6, -3.0f); }},
    {"surround layout",
     [](Commands& c) {
         SurroundLayout l;
         l.width = 6;
         l.length = 5;
         l.pos[2] = {1.5f, 2.0f};
         c.SetSurroundLayout(l);
     }},
    {"echo right delay", [](Commands& c) { c.SetEchoRightDelay(1, 20); }},
};

} // namespace

TEST(StoreTransferTest, EqualStoresSendNothing) {
    Side live, target;
    EXPECT_TRUE(DiffStores(live.store, target.store).Empty());
    // Two fresh sides differ nowhere, so no items are sent and the link carries no payload.
    EXPECT_EQ(SendStoreDifferences(live.cmd, live.store, target.store), 0);
    EXPECT_EQ(live.link.sent, 0);
}

// Each edit made on one side is carried to the other: the device ends up with the same memory,
// the store with the same values, and nothing else is sent.
TEST(StoreTransferTest, EachEditReachesTheOtherDevice) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        Side live, target;
        edit.apply(target.cmd);
        const StoreDifference d = DiffStores(live.store, target.store);
        ASSERT_FALSE(d.Empty());
        // The live side is moved through its own commands, so afterwards its store, its
        // simulator's memory and the compressor and delay fields checked one by one must all match
        // the target.
        const int items = SendStoreDifferences(live.cmd, live.store, target.store);
        // A surround level's setter also writes the channel's distance filter row.
        EXPECT_GE(items, 1);
        EXPECT_LE(items, d.Count());
        // The target reached its state in target.link.sent payloads; the transfer may use one
        // more, for the surround level's extra row.
        EXPECT_LE(live.link.sent, target.link.sent + 1) << "more sent than the edit itself";
        EXPECT_TRUE(DiffStores(live.store, target.store).Empty());
        EXPECT_EQ(live.sim.Memory(), target.sim.Memory());
        for (size_t c = 0; c < live.store.compressor.size(); ++c)
            EXPECT_EQ(live.store.compressor[c].threshold, target.store.compressor[c].threshold);
        EXPECT_EQ(live.store.delayMode, target.store.delayMode);
    }
}

TEST(StoreTransferTest, AllEditsTogetherAndBack) {
    Side live, target;
    // A copy of the starting store is the undo target once all edits have been carried over.
    const ParamStore before = live.store;
    for (const Edit& edit : kEdits)
        edit.apply(target.cmd);
    SendStoreDifferences(live.cmd, live.store, target.store);
    EXPECT_EQ(live.sim.Memory(), target.sim.Memory());
    // And back to where it started, as an undo would.
    SendStoreDifferences(live.cmd, live.store, before);
    EXPECT_TRUE(DiffStores(live.store, before).Empty());
    // A fresh side supplies the factory memory; comparing byte by byte names each offset the undo
    // failed to restore.
    const auto now = live.sim.Memory(), factory = Side{}.sim.Memory();
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], factory[i]) << "at offset " << i;
}

TEST(StoreTransferTest, PitchIsNeitherComparedNorOverwritten) {
    Side live, target;
    live.store.musicPitch = 3;
    target.store.musicPitch = -2;
    EXPECT_TRUE(DiffStores(live.store, target.store).Empty());
    target.cmd.SetParam(kMicVolume.module, kMicVolume.index, 20.0);
    // A real difference is sent so the transfer runs, yet the live pitch of 3 survives it.
    SendStoreDifferences(live.cmd, live.store, target.store);
    EXPECT_EQ(int(live.store.musicPitch), 3);
}

TEST(StoreTransferTest, CopyItemsTakesOnlyThoseItems) {
    Side a, b;
    b.cmd.SetParam(kMusicVolume.module, kMusicVolume.index, 9.0);
    b.cmd.SetChannelCompressor(3, -20.0f, 4.0f, 10.0f, 200.0f);
    StoreDifference levelOnly;
    // Lists only the music volume's parameter row, so the copy below must leave the compressor
    // change behind.
    levelOnly.paramRows = {ParamRowOf(FindParam(kMusicVolume.module, kMusicVolume.index))};
    ParamStore merged = a.store;
    // Works on stores alone; no device or link is involved.
    CopyStoreItems(merged, b.store, levelOnly);
    EXPECT_EQ(merged.Host(kMusicVolume.module, kMusicVolume.index), 9.0);
    EXPECT_NE(merged.compressor[3].threshold, -20.0f);
    const StoreDifference rest = DiffStores(merged, b.store);
    // After the volume, what is left is one parameter row, the compressor's, and copying it makes
    // the stores equal.
    ASSERT_EQ(rest.paramRows.size(), 1u);
    CopyStoreItems(merged, b.store, rest);
    EXPECT_TRUE(DiffStores(merged, b.store).Empty());
    EXPECT_EQ(merged.compressor[3].threshold, -20.0f);
}
