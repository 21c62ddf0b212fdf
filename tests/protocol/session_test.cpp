// The connect → read → version sequence: the pure check the GUI calls and the bounded waits.
#include "protocol/session.h"
#include "tests/protocol/sim_bench.h"

#include <gtest/gtest.h>

using namespace fenno;
using namespace std::chrono_literals;
using test::Bench;

namespace {

using Action = SessionCheck::Action;

// The empty fragment for Accept matches any text, so there only Empty() checks the message; the
// version-17 case shows an interrupted read fails before any version check could refuse it.
TEST(SessionCheckTest, OutcomeAndIdentityDecideWhatTheGuiDoes) {
    struct Case {
        const char* what;
        int version;
        SyncOutcome outcome;
        int missing;
        Action action;
        const char* enFragment;
    } cases[] = {
        {"a complete read of our command set", 24, SyncOutcome::Complete, 0, Action::Accept, ""},
        {"a refused identity", 23, SyncOutcome::VersionRefused, 0, Action::RefuseVersion,
         "通信版本不匹配"},
        {"a complete read with a stale foreign version is still refused", 23, SyncOutcome::Complete,
         0, Action::RefuseVersion, "通信版本不匹配"},
        {"an interrupted read", 24, SyncOutcome::Interrupted, 0, Action::Failed,
         "Synchronisation did not finish; please connect again"},
        {"an interrupted read before the identity arrived", 17, SyncOutcome::Interrupted, 0,
         Action::Failed, "Synchronisation did not finish"},
        {"an incomplete read", 24, SyncOutcome::Incomplete, 2, Action::Failed,
         "Synchronisation did not finish; please connect again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceState state;
        state.info.commandVersion = c.version;
        // Version 24 with a complete read accepts, but 23 refuses even when the read completed, so
        // the identity is judged apart from the outcome.
        const SessionCheck check = EvaluateSyncedDevice(state, c.outcome, c.missing);
        EXPECT_EQ(check.action, c.action);
        EXPECT_EQ(check.Ok(), c.action == Action::Accept);
        EXPECT_NE(check.message.en.find(c.enFragment), std::string::npos) << check.message.en;
        EXPECT_EQ(check.message.Empty(), c.action == Action::Accept);
        // Detail text appears only when chunks are missing, as in the incomplete case with 2.
        EXPECT_EQ(check.detail.Empty(), c.missing == 0);
    }
}

TEST(SessionCheckTest, WriteJobEndsHaveTheWriteText) {
    DeviceState state;
    state.info.commandVersion = 24;
    // A failed write job takes the write wording of its outcome, and its detail counts the 3
    // missing chunks against 70.
    const SessionCheck failed = EvaluateJobEnd(state, {1, true, SyncOutcome::Incomplete, 3});
    EXPECT_EQ(failed.action, Action::Failed);
    EXPECT_EQ(failed.message, SyncOutcomeText(SyncOutcome::Incomplete, true));
    EXPECT_NE(failed.detail.en.find("3 of 70"), std::string::npos);
    EXPECT_TRUE(EvaluateJobEnd(state, {2, true, SyncOutcome::Complete, 0}).Ok());
}

TEST(SessionTest, ReadSessionAcceptsAWholeRead) {
    Bench b;
    ASSERT_EQ(b.Connect(), 1);
    // After Connect the session runs the read to its end; the client's image must then equal the
    // simulator's memory byte for byte.
    const SessionResult r = RunReadSession(*b.device);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(b.device->Store().image, b.sim.Memory());
}

// No job ends and the device says nothing: the wait gives up after the stall bound, drops the
// link and reports an interrupted read instead of waiting on.
TEST(SessionTest, WaitWithoutProgressDropsTheLink) {
    SimServerConfig silent;
    silent.silentAfter = 1;
    silent.heartbeatInterval = 60s;
    Bench b({}, silent);
    ASSERT_EQ(b.Connect(), 1);
    const uint64_t serial = b.device->Jobs().LastEnd().serial;
    // The serial of the last ended job is taken before waiting; with the simulator silent after 1
    // and heartbeats 60 s apart, the 200 ms stall bound ends the wait long before the 10 s total.
    const SessionResult r = AwaitSyncJob(*b.device, serial, {.stall = 200ms, .total = 10s});
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.check.outcome, SyncOutcome::Interrupted);
    EXPECT_FALSE(b.device->IsConnected());
}

} // namespace
