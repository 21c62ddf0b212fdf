// Read and write jobs over a damaged or failing link, against the simulated amplifier.
#include "protocol/device.h"
#include "protocol/sync_outcome.h"
#include "tests/protocol/sim_bench.h"

#include <gtest/gtest.h>

using namespace fenno;
using namespace std::chrono_literals;
using test::Bench;
using test::Eventually;
using test::RecordingEventSink;

namespace {

// A device memory that differs from the factory image the client starts with, in the
// parameter section (host values) and in the EQ section.
SimConfig ChangedMemory() {
    // Three single-byte changes, in a parameter value, an EQ record and the image's last byte, so
    // a read that skips either section or the short final chunk still differs from the factory
    // store.
    SimConfig cfg;
    ParamStore changed;
    changed.image[FindParam(1, 14)->ValueOffset()] = 0x3E;
    changed.image[EqRecordOffset(12, 4) + 3] = 0x42;
    changed.image[kDeviceImageSize - 1] = 0x5A; // in the short last chunk
    cfg.image = changed.image;
    return cfg;
}

// Each case sets one kind of fault and passes 0, or -1 for the offset, in the others.
SimServerConfig Faults(int badEvery, int badAt = -1, int silentAfter = 0, int dropAfter = 0) {
    SimServerConfig s;
    s.badCheckEvery = badEvery;
    s.badCheckAtOffset = badAt;
    s.silentAfter = silentAfter;
    s.dropAfter = dropAfter;
    return s;
}

// Runs the read job as the GUI does and returns the outcome its event carried.
SyncOutcome ReadJob(Bench& b, std::chrono::milliseconds bound = 60s) {
    // The job runs on its own; its end arrives as a kEvSyncDone event whose w is 0 for a read and
    // whose l carries the outcome, which must agree with what Jobs() reports.
    b.device->Jobs().StartReadJob();
    RecordingEventSink::Event done{};
    EXPECT_TRUE(b.sink.WaitFor(kEvSyncDone, bound, &done));
    EXPECT_EQ(done.w, 0);
    EXPECT_EQ(SyncOutcome(done.l), b.device->Jobs().LastOutcome());
    return SyncOutcome(done.l);
}

SyncOutcome WriteJob(Bench& b) {
    // As ReadJob, but the write's event has w set to 1.
    b.device->Jobs().StartWriteJob();
    RecordingEventSink::Event done{};
    EXPECT_TRUE(b.sink.WaitFor(kEvSyncDone, 60s, &done));
    EXPECT_EQ(done.w, 1);
    return SyncOutcome(done.l);
}

TEST(SyncJobsNoisyLink, ReadEndsCompleteWithTheDevicesExactImage) {
    Bench b(ChangedMemory(), Faults(7));
    ASSERT_EQ(b.Connect(), 1);
    EXPECT_EQ(ReadJob(b), SyncOutcome::Complete);
    // At least ten damaged answers must have been sent, yet the read ends with the device's exact
    // image and a host value rebuilt from its word.
    EXPECT_GE(b.tcp->BadChecksSent(), 10u) << "the link was not noisy";
    EXPECT_EQ(b.device->Store().image, b.sim.Memory());
    EXPECT_EQ(b.device->Store().Host(1, 14),
              DeviceToHost(ValueKind::Hundredths, b.device->Store().Word(*FindParam(1, 14))));
    EXPECT_TRUE(b.device->Link().queueEnabled);
}

TEST(SyncJobsNoisyLink, IdentityQueriesAskAgainForADamagedAnswer) {
    SimConfig cfg;
    cfg.identity.model = "Noisy";
    Bench b(cfg, Faults(3)); // the 0x81 and 0x07 answers are damaged
    ASSERT_EQ(b.Connect(), 1);
    EXPECT_EQ(b.device->Jobs().ReadIdentity(), SyncOutcome::Complete);
    const DeviceInfo info = b.device->State().Info();
    EXPECT_EQ(info.Model(), "Noisy");
    EXPECT_EQ(info.commandVersion, kRequiredCommandVersion);
    EXPECT_EQ(info.Mcu(), "2018-09-20");
    // The MCU version query goes out twice, the second time after its damaged answer.
    EXPECT_EQ(b.sim.FramesIn(kCmdMcuVersion), 2u);
    EXPECT_EQ(b.sim.FramesIn(kCmdModel), 1u) << "an intact answer is not asked for again";
}

TEST(SyncJobsNoisyLink, WriteWithDamagedAcknowledgementsStillLandsWhole) {
    Bench b({}, Faults(11));
    ASSERT_EQ(b.Connect(), 1);
    ParamStore& store = b.device->Store();
    // Flips one byte in every 97, so the store differs from the device across many chunks.
    for (int i = 0; i < kDeviceImageSize; i += 97)
        store.image[size_t(i)] ^= 0x5A;
    EXPECT_EQ(WriteJob(b), SyncOutcome::Complete);
    EXPECT_GE(b.tcp->BadChecksSent(), 5u);
    // More image-write frames than chunks shows that damaged acknowledgements led to resends.
    EXPECT_GT(b.sim.FramesIn(kCmdWriteImage), uint64_t(kImageChunks)) << "nothing was resent";
    EXPECT_EQ(b.sim.Memory(), store.image);
}

// Every way a read can fail leaves the editors' stores as they were and says how it ended.
TEST(SyncJobsFailingLink, FailedReadAppliesNothing) {
    struct Case {
        const char* fault;
        SimServerConfig server;
        SyncOutcome outcome;
        bool connectedAfter;
    } cases[] = {
        {"one chunk never gets through", Faults(0, 20 * kMaxMemData), SyncOutcome::Incomplete,
         true},
        {"the last chunk never gets through", Faults(0, ImageChunkAt(kImageChunks - 1).offset),
         SyncOutcome::Incomplete, true},
        {"device falls silent mid-read", Faults(0, -1, 30), SyncOutcome::Interrupted, false},
        {"connection closed mid-read", Faults(0, -1, 0, 30), SyncOutcome::Interrupted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Bench b(ChangedMemory(), c.server);
        ASSERT_EQ(b.Connect(), 1);
        // Taken before the job: image, EQ and host values must come out unchanged whatever the
        // fault.
        const ParamStore before = b.device->Store();
        EXPECT_EQ(ReadJob(b), c.outcome);
        EXPECT_EQ(b.device->Store().image, before.image);
        EXPECT_EQ(b.device->Store().eq, before.eq);
        EXPECT_EQ(b.device->Store().host, before.host);
        // A chunk that never gets through leaves the link up, while silence or a closed connection
        // leaves the client disconnected.
        EXPECT_EQ(b.device->IsConnected(), c.connectedAfter);
        if (c.outcome == SyncOutcome::Incomplete) {
            EXPECT_EQ(b.device->Jobs().LastEnd().missingChunks, 1);
            // Every chunk is asked for once and the failing one kSyncRetries more times; then the
            // job stops without reading the settings.
            EXPECT_EQ(b.sim.FramesIn(kCmdReadImage), uint64_t(kImageChunks + kSyncRetries));
            EXPECT_EQ(b.sim.FramesIn(kCmdReadSettings), 0u) << "a failed read goes no further";
        }
    }
}

TEST(SyncJobsFailingLink, WriteThatCannotBeConfirmedSaysSo) {
    struct Case {
        const char* fault;
        SimServerConfig server;
        SyncOutcome outcome;
    } cases[] = {
        {"one chunk is never acknowledged", Faults(0, 5 * kMaxMemData), SyncOutcome::Incomplete},
        {"device falls silent mid-write", Faults(0, -1, 20), SyncOutcome::Interrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Bench b({}, c.server);
        ASSERT_EQ(b.Connect(), 1);
        EXPECT_EQ(WriteJob(b), c.outcome);
        // Each failed write outcome has write wording for the GUI to show.
        EXPECT_FALSE(SyncOutcomeText(c.outcome, true).Empty());
    }
}

TEST(SyncOutcomeTextTest, ReadAndWriteFailuresHaveTheirTexts) {
    const TextPair read{"同步未完成，请重新连接设备",
                        "Synchronisation did not finish; please connect again"};
    // An interrupted and an incomplete read share one text, an incomplete write has another, and
    // outcomes that need no warning give none.
    EXPECT_EQ(SyncOutcomeText(SyncOutcome::Interrupted, false), read);
    EXPECT_EQ(SyncOutcomeText(SyncOutcome::Incomplete, false), read);
    EXPECT_NE(SyncOutcomeText(SyncOutcome::Incomplete, true), read);
    EXPECT_TRUE(SyncOutcomeText(SyncOutcome::Complete, false).Empty());
    EXPECT_TRUE(SyncOutcomeText(SyncOutcome::VersionRefused, false).Empty());
    EXPECT_EQ(SyncOutcomeFromParam(7), SyncOutcome::Interrupted);
    // MissingChunksText puts the missing count against the 70 chunks of the image.
    EXPECT_NE(MissingChunksText(3, false).en.find("3 of 70"), std::string::npos);
}

} // namespace
