/*
 * Checks the parameter table against its names and against the address records that group
 * parameters by channel and effect. Each row must have a name of its own. For every named address,
 * FindParam must find a row with the expected value kind and word count, so a field that points at
 * a neighbouring row is caught.
 */
#include "protocol/param_address.h"
#include "protocol/param_table.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace fenno {
namespace {

// Names are collected in a set, so a name used a second time makes insert return false.
TEST(ParamAddressTest, EveryRowHasItsOwnName) {
    std::set<std::string> seen;
    for (const ParamEntry& e : ParamTable()) {
        SCOPED_TRACE("module " + std::to_string(e.module) + " index " + std::to_string(e.index));
        const std::string name(ParamName(e.module, e.index));
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << "name used twice: " << name;
    }
    EXPECT_TRUE(ParamName(4, 33).empty()) << "the surround configuration word has no row";
    EXPECT_TRUE(ParamName(99, 0).empty());
}

TEST(ParamAddressTest, NamesSayWhichChannelAndWhat) {
    EXPECT_EQ(ParamName(7, 26), "CH3 mute");
    EXPECT_EQ(ParamName(13, 6), "record level");
    EXPECT_EQ(ParamName(2, 30), "echo B time");
    EXPECT_EQ(ParamName(1, 14), "mic volume");
    EXPECT_EQ(ParamName(4, 24), "music source 5 level");
}

// One address to check: a label for the trace, the address, and the kind and number of words its
// row must have.
struct Expect {
    const char* what;
    ParamAddress address;
    ValueKind kind;
    int words;
};

// ASSERT_NE returns from CheckRows itself, so one missing row skips the cases after it and the
// calling test goes on.
void CheckRows(const std::vector<Expect>& cases) {
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        const ParamEntry* e = FindParam(c.address);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->count, c.words);
    }
}

// A field pointing at the neighbouring row would write the wrong parameter with the wrong
// conversion; kinds and word counts give such a slip away.
TEST(ParamAddressTest, OutputChannelRecordsMatchTheTable) {
    using K = ValueKind;
    // The mute address must lie in ChannelModule(k), and each of the sixteen fields must land on a
    // row of its own kind and size.
    for (int k = 0; k < kOutputChannels; ++k) {
        SCOPED_TRACE("channel " + std::to_string(k));
        const OutputChannelAddresses c = OutputChannelParams(k);
        EXPECT_EQ(c.mute.module, ChannelModule(k));
        CheckRows({
            {"eqBypass", c.eqBypass, K::Byte, 1},
            {"role", c.role, K::Byte, 1},
            {"delayMode", c.delayMode, K::Raw, 2},
            {"delayTime", c.delayTime, K::Milliseconds, 1},
            {"delaySwitch", c.delaySwitch, K::Byte, 1},
            {"directLevel", c.directLevel, K::Hundredths, 1},
            {"reverbLevel", c.reverbLevel, K::Hundredths, 1},
            {"echoLevel", c.echoLevel, K::Hundredths, 1},
            {"musicLevel", c.musicLevel, K::Hundredths, 1},
            {"surroundVolume", c.surroundVolume, K::Hundredths, 1},
            {"phase", c.phase, K::Hundredths, 1},
            {"mute", c.mute, K::Hundredths, 1},
            {"compressor", c.compressor, K::Raw, 7},
            {"compressorSwitch", c.compressorSwitch, K::Byte, 1},
            {"surroundFilter", c.surroundFilter, K::Raw, 6},
            {"advancedEqBypass", c.advancedEqBypass, K::Byte, 1},
        });
        // The factory role of channel k is k.
        EXPECT_EQ(FindParam(c.role)->factory, k);
    }
}

// Checks the record channel, the master music and mic parameters, and one sample from each effect
// helper: echo, reverb, mic channel, mic socket, the last music source at kMusicSourceCount - 1,
// and the exciter.
TEST(ParamAddressTest, RecordAndMasterAddressesMatchTheTable) {
    using K = ValueKind;
    const RecordChannelAddresses r = RecordChannelParams();
    // The record channel's direct level must lie in the module that ChannelModule gives for
    // kRecordChannel.
    EXPECT_EQ(r.directLevel.module, ChannelModule(kRecordChannel));
    CheckRows({
        {"record direct", r.directLevel, K::Hundredths, 1},
        {"record music", r.musicLevel, K::Hundredths, 1},
        {"record compressor", r.compressor, K::Raw, 7},
        {"record compressor switch", r.compressorSwitch, K::Byte, 1},
        {"record level", r.recordLevel, K::Hundredths, 1},
        {"mic volume", kMicVolume, K::Hundredths, 1},
        {"music on", kMusicOn, K::Hundredths, 1},
        {"noise gate", kMusicNoiseGate, K::TenThousandths, 1},
        {"pitch", kMusicPitch, K::Raw, 1},
        {"music compressor", kMusicCompressor, K::Raw, 7},
        {"echo A time", EchoParams(0).time, K::Milliseconds, 1},
        {"echo B right time", EchoParams(1).rightTime, K::Milliseconds, 1},
        {"reverb B time 2", ReverbParams(1).time2, K::Hundredths, 1},
        {"mic B FBC shift", MicChannelParams(1).fbcShift, K::Raw, 1},
        {"mic B FBC off", MicChannelParams(1).fbcOff, K::Byte, 1},
        {"socket 4 gate", MicSocketParams(4).noiseGate, K::TenThousandths, 1},
        {"last source level", MusicSourceLevel(kMusicSourceCount - 1), K::Hundredths, 1},
        {"exciter on", ExciterParams().exciterOn, K::Byte, 1},
        {"exciter high gain", ExciterParams().highGain, K::Float, 1},
    });
}

} // namespace
} // namespace fenno
