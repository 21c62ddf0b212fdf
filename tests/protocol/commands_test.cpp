/*
 * Drives Commands against a RecordingTransport and checks the exact payloads each call hands to
 * the transport, along with the ParamStore and DeviceState changes it makes. The fixture builds
 * Commands over its own store and state and attaches a recording USB transport in SetUp. Tests
 * clear usb.sent before a call and compare the recorded payload list, whose order matters. Some
 * tests swap in a TCP recorder or a null transport, or hook onSend to inspect the store at the
 * moment a payload goes out. The EQ tests cover coefficient sends, block copies and resets, and
 * the record mix block, which never reaches the device.
 */
#include "eq/biquad.h"
#include "eq/eq_block.h"
#include "protocol/bytes.h"
#include "protocol/commands.h"
#include "recording_transport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace fenno;
using fenno::test::RecordingTransport;
using Bytes = std::vector<uint8_t>;

namespace {

// Encodes f as four big-endian bytes with StoreBeFloat, so expected float fields can be written as
// values rather than raw bytes.
Bytes Be(float f) {
    Bytes b(4);
    StoreBeFloat(b.data(), f);
    return b;
}

// Concatenates the parts in order; it builds a payload from a literal header followed by encoded
// floats.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// store and state are declared before cmd, so they exist when Commands binds to them. The recorder
// is built with false, unlike the true recorder whose payloads carry the 0x81 prefix in
// TcpPayloadsCarryTheCommandPrefix.
struct Fixture : ::testing::Test {
    ParamStore store;
    DeviceState state;
    RecordingTransport usb{false};
    Commands cmd{store, state};
    void SetUp() override { cmd.SetTransport(&usb); }
};

using CommandsTest = Fixture;

// One table row: a label for failure output, the call to make, and every payload it must produce.
// The list is empty when the call must send nothing.
struct GoldenCase {
    const char* name;
    std::function<void(Commands&)> call;
    std::vector<Bytes> payloads;
};

TEST_F(CommandsTest, GoldenPayloads) {
    // Cases with an empty list check that raw and unknown rows, key indexes 0 and 30 send nothing.
    // Multi-payload cases also fix the order, because the vectors are compared element by element.
    const std::vector<GoldenCase> cases = {
        {"hundredths 100 carries the bias",
         [](Commands& c) { c.SetParam(1, 4, 100); },
         {{0x09, 0x00, 0x01, 0x04, 0x01, 0x3F, 0x80, 0x00, 0x01}}},
        {"hundredths 0 is a true zero",
         [](Commands& c) { c.SetParam(1, 13, 0); },
         {{0x09, 0x00, 0x01, 0x0D, 0x01, 0x00, 0x00, 0x00, 0x00}}},
        {"milliseconds as samples",
         [](Commands& c) { c.SetParam(5, 18, 2.0); },
         {{0x09, 0x00, 0x05, 0x12, 0x01, 0x00, 0x00, 0x00, 0x60}}},
        {"raw rows have no scalar setter", [](Commands& c) { c.SetParam(4, 16, 3); }, {}},
        {"unknown rows change nothing", [](Commands& c) { c.SetParam(4, 33, 3); }, {}},
        {"byte kind",
         [](Commands& c) { c.SetParam(4, 18, 5); },
         {{0x09, 0x00, 0x04, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05}}},
        {"eq record",
         [](Commands& c) { c.WriteEqRecord(7, 13, 0.0f, 500, 0.707f, 3); },
         {{0x85, 0x02, 0x3E, 0x07, 0x00, 0x96, 0x01, 0xF4, 0x02, 0xC3, 0x03}}},
        {"store mode clamps", [](Commands& c) { c.SaveDeviceMode(7); }, {{0x04, 0x03}}},
        {"select mode", [](Commands& c) { c.SelectDeviceMode(2); }, {{0x03, 0x02}}},
        {"select mode clamps below M1",
         [](Commands& c) { c.SelectDeviceMode(-1); },
         {{0x03, 0x00}}},
        {"load mode", [](Commands& c) { c.LoadDeviceMode(1); }, {{0x05, 0x01}}},
        {"restore mode to factory", [](Commands& c) { c.RestoreDeviceMode(3); }, {{0x06, 0x03}}},
        {"machine reset carries its confirmation byte",
         [](Commands& c) { c.ResetMachine(); },
         {{0x68, 0xAA}}},
        {"learn key", [](Commands& c) { c.LearnRemoteKey(29); }, {{0x60, 0x1D}}},
        {"learn key 0 is the table's type byte, never a key",
         [](Commands& c) { c.LearnRemoteKey(0); },
         {}},
        {"learn key past the table", [](Commands& c) { c.LearnRemoteKey(30); }, {}},
        {"end learning", [](Commands& c) { c.EndRemoteLearning(); }, {{0x61}}},
        {"surround config",
         [](Commands& c) { c.SetSurroundConfig(6); },
         {{0x85, 0x07, 0x23, 0x01, 0x06}, {0x09, 0x00, 0x04, 0x21, 0x01, 0x00, 0x00, 0x00, 0x06}}},
        {"fbc off",
         [](Commands& c) { c.SetMicFbc(1, 1); },
         {{0x09, 0x00, 0x01, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x01}}},
        {"fbc 5 Hz",
         [](Commands& c) { c.SetMicFbc(0, 5); },
         {{0x09, 0x00, 0x01, 0x28, 0x01, 0x00, 0x00, 0x00, 0x00},
          Cat({{0x09, 0x00, 0x01, 0x26, 0x01}, Be(float(2 * M_PI * 5 / 48000))}),
          {0x09, 0x00, 0x01, 0x27, 0x01, 0x00, 0x00, 0x04, 0xB0}}}, // 50 ms - 25 ms
        {"short command",
         [](Commands& c) {
             // A raw command goes out byte for byte, the same two bytes ResetMachine produces.
             c.SendCommand({0x68, 0xAA});
         },
         {{0x68, 0xAA}}},
        {"memory read has no data",
         [](Commands& c) { c.SendMemCommand(0x30, 0x0F, 0x18, 48, nullptr); },
         {{0x30, 0x0F, 0x18, 0x30}}},
    };
    // Each case starts with an empty record, so it never sees an earlier case's payloads. The
    // store and state are not reset, so they carry over from case to case.
    for (const GoldenCase& c : cases) {
        usb.sent.clear();
        c.call(cmd);
        EXPECT_EQ(usb.sent, c.payloads) << c.name;
    }
}

// With a TCP recorder each payload gains a leading 0x81 and is otherwise identical to the USB
// bytes of the first golden case. waits records, for each send, whether the sender waits for an
// answer.
TEST_F(CommandsTest, TcpPayloadsCarryTheCommandPrefix) {
    RecordingTransport tcp{true};
    cmd.SetTransport(&tcp);
    cmd.SetParam(1, 4, 100);
    cmd.EndRemoteLearning();
    ASSERT_EQ(tcp.sent.size(), 2u);
    EXPECT_EQ(tcp.sent[0], (Bytes{0x81, 0x09, 0x00, 0x01, 0x04, 0x01, 0x3F, 0x80, 0x00, 0x01}));
    EXPECT_TRUE(tcp.waits[0]);
    EXPECT_EQ(tcp.sent[1], (Bytes{0x81, 0x61}));
    // The cancelled learn request is never answered: waiting for it would stall 2 s.
    EXPECT_FALSE(tcp.waits[1]);
}

// onSend runs when the transport receives the payload, so these checks see the store as it stands
// at send time. Both the host value and the device word must already hold 40.
TEST_F(CommandsTest, SetterOrderIsHostThenStoreThenCommand) {
    const ParamEntry* row = FindParam(1, 14);
    bool checked = false;
    usb.onSend = [&] {
        EXPECT_EQ(store.Host(1, 14), 40);
        // The device word must equal the Hundredths encoding of 40, the kind this row uses.
        EXPECT_EQ(store.Word(*row), HostToDevice(ValueKind::Hundredths, 40));
        checked = true;
    };
    cmd.SetParam(1, 14, 40);
    EXPECT_TRUE(checked);
}

// With a null transport the setters still update the host value and the EQ record; only the
// sending is skipped.
TEST_F(CommandsTest, WithoutALinkTheStoresStillChange) {
    cmd.SetTransport(nullptr);
    cmd.SetParam(1, 15, 30);
    cmd.WriteEqRecord(0, 0, 3.0f, 100, 2.0f, 1);
    EXPECT_EQ(store.Host(1, 15), 30);
    EXPECT_EQ(store.ReadEqBand(0, 0).freqHz, 100);
}

// SetEqBand sends two payloads: first the five coefficient floats, then the EQ record.
TEST_F(CommandsTest, SetEqBandSendsCoefficientsThenRecord) {
    cmd.SetEqBand(1, 3, 1, 1000, 6.0f, 1.41f);
    ASSERT_EQ(usb.sent.size(), 2u);
    // The expected coefficients come from ComputeBiquad with the same inputs. Q passes through
    // float first, so its rounding matches the float argument.
    BiquadCoeffs bq = ComputeBiquad(1, 1000, 6.0, double(1.41f), 0.0, 48000);
    // The parameter index is 41 plus the band number (44 here), and the fifth header byte, 0x05,
    // matches the five floats that follow. a1 and a2 go out negated and ahead of the b terms.
    Bytes expect = Cat({{0x09, 0x00, 0x01, 41 + 3, 0x05},
                        Be(float(-bq.a1)),
                        Be(float(-bq.a2)),
                        Be(float(bq.b0)),
                        Be(float(bq.b1)),
                        Be(float(bq.b2))});
    EXPECT_EQ(usb.sent[0], expect);
    int off = EqRecordOffset(1, 3);
    EXPECT_EQ(usb.sent[1][0], 0x85);
    // Bytes 1 and 2 of the record payload form the big-endian record offset of block 1, band 3.
    EXPECT_EQ((usb.sent[1][1] << 8) | usb.sent[1][2], off);
    EXPECT_EQ(store.ReadEqBand(1, 3).gainDb, 6.0f);
}

// Module 13 from index 0 is the record mix: a record EQ edit, reset or paste sends nothing.
TEST_F(CommandsTest, RecordEqStaysOnThePcWhateverTheEdit) {
    // Snapshot of the EQ image. After the edit, reset, copy and resend it must compare equal
    // again, while the reads in between show the edit and the reset did change block 15.
    const auto before = store.eq;
    cmd.SetEqBand(15, 0, 1, 300, 3.0f, 1.0f);
    EXPECT_EQ(store.ReadEqBand(15, 0).freqHz, 300);
    cmd.ResetEqBlock(15);
    EXPECT_EQ(store.ReadEqBand(15, 0).gainDb, 0.0f);
    cmd.CopyEqBlock(6, 15);
    cmd.ResendEqBlock(15);
    // None of the four calls on block 15 may reach the transport.
    EXPECT_TRUE(usb.sent.empty());
    EXPECT_EQ(store.eq, before);
}

TEST_F(CommandsTest, CopyEqBlockCounts) {
    struct Case {
        int src, dst, copied;
    } cases[] = {{7, 9, 13}, {7, 2, 7}, {0, 7, 9}, {6, 16, 8}, {15, 0, 5}, {16, 15, 5}};
    for (const Case& c : cases) {
        // A fresh store for each case stops bands from an earlier copy from being counted.
        ParamStore fresh;
        store = fresh;
        for (int b = 0; b < BandCount(c.src); ++b)
            store.StoreEqRecord(c.src, b, EncodeEqRecord(1.0f, 10000 + b, 2.5f, 1));
        // A valid pair returns 1; out-of-range blocks below return 0.
        ASSERT_EQ(cmd.CopyEqBlock(c.src, c.dst), 1);
        int copied = 0;
        for (int b = 0; b < BandCount(c.dst); ++b)
            copied += store.ReadEqBand(c.dst, b).freqHz == 10000 + b;
        EXPECT_EQ(copied, c.copied) << c.src << "->" << c.dst;
    }
    usb.sent.clear();
    // Block numbers -1 and 24 are rejected: 0 is returned and nothing is sent.
    EXPECT_EQ(cmd.CopyEqBlock(-1, 3), 0);
    EXPECT_EQ(cmd.CopyEqBlock(3, 24), 0);
    EXPECT_TRUE(usb.sent.empty());
}

TEST_F(CommandsTest, ResetBlocksTouchOnlyTheirBands) {
    cmd.ResetEqBlock(8);
    EXPECT_EQ(usb.sent.size(), 26u); // 13 bands × (coefficients + record)
    EXPECT_EQ(store.ReadEqBand(8, 8).freqHz, 8000);
    EXPECT_EQ(store.ReadEqBand(8, 13).freqHz, 500); // split filter kept
    cmd.ResetEqBlock(0);
    EXPECT_EQ(store.ReadEqBand(0, 8).freqHz, 1000); // not the factory 998
    // The sub-block reset applies its own defaults, visible in the types of bands 9 and 10 and the
    // frequency of band 2.
    cmd.ResetSubEqBlock(9);
    EXPECT_EQ(store.ReadEqBand(9, 9).type, 18);
    EXPECT_EQ(store.ReadEqBand(9, 10).type, 20);
    EXPECT_EQ(store.ReadEqBand(9, 2).freqHz, 250);
}

TEST_F(CommandsTest, CompressorRoundTripsThroughTheImage) {
    // Channel 3 goes to module 8, parameter 27, and channel 8 to module 13, parameter 4. Each
    // payload is a 5-byte header plus seven 4-byte words.
    cmd.SetChannelCompressor(3, -12.0f, 4.0f, 5.0f, 250.0f);
    cmd.SetChannelCompressor(8, -6.0f, 2.0f, 1.0f, 100.0f);
    ASSERT_EQ(usb.sent.size(), 2u);
    EXPECT_EQ(usb.sent[0].size(), 5u + 28u);
    EXPECT_EQ(usb.sent[0][2], 8); // CH4 is module 8
    EXPECT_EQ(usb.sent[0][3], 27);
    EXPECT_EQ(usb.sent[1][2], 13); // record channel
    EXPECT_EQ(usb.sent[1][3], 4);
    // Words 3 and 4 (offsets 12 and 16) hold 20.0 and 0.05, none of the four arguments as given,
    // so the payload carries converted values.
    EXPECT_EQ(LoadBeFloat(&usb.sent[0][5 + 12]), 20.0f);
    EXPECT_EQ(LoadBeFloat(&usb.sent[0][5 + 16]), 0.05f);
    // ApplyDeviceImage converts the device words back to host fields. The tolerances absorb float
    // rounding in that round trip and are loosest for release.
    store.ApplyDeviceImage();
    EXPECT_FLOAT_EQ(store.compressor[3].threshold, -12.0f);
    EXPECT_NEAR(store.compressor[3].ratio, 4.0, 1e-4);
    EXPECT_NEAR(store.compressor[3].attackMs, 5.0, 1e-3);
    EXPECT_NEAR(store.compressor[3].releaseMs, 250.0, 0.1);
    EXPECT_NEAR(store.compressor[8].ratio, 2.0, 1e-5);
}

TEST_F(CommandsTest, DelayModeSetsWordsAndSplitFilters) {
    // Band 13 of block 9 gets 800 Hz, which SetDelayMode must find as a split row and keep
    // unchanged.
    store.StoreEqRecord(9, 13, EncodeEqRecord(0, 800, 0.707f, 1)); // split row 3
    cmd.SetDelayMode(2, 0);
    // Five payloads; the first writes two words of 1.0 to module 7, parameter 0x11.
    ASSERT_EQ(usb.sent.size(), 5u);
    EXPECT_EQ(usb.sent[0], Cat({{0x09, 0x00, 0x07, 0x11, 0x02}, Be(1.0f), Be(1.0f)}));
    EXPECT_EQ(store.ReadEqBand(9, 13).type, 3);
    EXPECT_EQ(store.ReadEqBand(9, 13).freqHz, 800);
    // With second argument 0, band 14 becomes type 2 at 1300 Hz; the call with 1 below makes it
    // type 1.
    EXPECT_EQ(store.ReadEqBand(9, 14).type, 2);
    EXPECT_EQ(store.ReadEqBand(9, 14).freqHz, 1300);
    cmd.SetDelayMode(2, 1);
    EXPECT_EQ(store.ReadEqBand(9, 14).type, 1);
    // 555 Hz matches no split row, so the lookup falls back to row 0.
    store.StoreEqRecord(9, 13, EncodeEqRecord(0, 555, 0.707f, 1)); // no row: falls back to row 0
    EXPECT_EQ(cmd.FindDelaySplitRow(2), 0);
}

TEST_F(CommandsTest, EchoRightDelays) {
    // Returns the big-endian word at offset 5 of the first payload sent to module 2 with the given
    // parameter index. It returns all ones when no such payload was sent.
    auto samplesSentTo = [&](int index) {
        for (const Bytes& p : usb.sent)
            if (p[2] == 2 && p[3] == index) return LoadBe32(&p[5]);
        return 0xFFFFFFFFu;
    };
    // Row 13 of module 2 is set before each predelay call, and the expected word changes with it.
    // Clearing afterwards leaves only the predelay payloads to search.
    cmd.SetParam(2, 13, 100.0);
    usb.sent.clear();
    cmd.SetEchoRightPredelay(0, 1);
    EXPECT_EQ(samplesSentTo(11), 1u);
    EXPECT_EQ(samplesSentTo(10), 65u); // 1 ms is raised to 1.35 ms
    cmd.SetParam(2, 13, 242.9);
    usb.sent.clear();
    cmd.SetEchoRightPredelay(0, 50);
    EXPECT_EQ(samplesSentTo(10), 121u * 48u); // 242 ms counts, not 242.9
    cmd.SetParam(2, 30, 200.0);
    usb.sent.clear();
    cmd.SetEchoRightDelay(1, -80);
    // A delay of -80 is stored as -50, and the byte goes out as the two's-complement 0xCE.
    EXPECT_EQ(store.Host(2, 29), -50);
    EXPECT_EQ(samplesSentTo(29), 0xCEu); // -50 as a signed byte
    EXPECT_EQ(samplesSentTo(32), 100u * 48u);
}

TEST_F(CommandsTest, SurroundLayoutAndReset) {
    // Position 0 is (0.5, -1.0) and position 1 is (0, 0). In the layout data after the 4-byte
    // header, bytes 2 and 3 must read 0x05 and 0x8A and byte 4 must read 0x80.
    store.surround.pos[0] = {0.5f, -1.0f};
    store.surround.pos[1] = {0.0f, 0.0f};
    cmd.SendSurroundLayout();
    ASSERT_EQ(usb.sent.size(), 1u);
    const Bytes& p = usb.sent[0];
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x85, 0x07, 0x0B, 0x14}));
    EXPECT_EQ(p[4 + 2], 0x05);
    EXPECT_EQ(p[4 + 3], 0x8A);
    EXPECT_EQ(p[4 + 4], 0x80);

    usb.sent.clear();
    cmd.ResetSurround();
    // A reset sends seventeen payloads. The second writes six floats to module 5, row 0x1D, and
    // the last carries the re-encoded layout.
    ASSERT_EQ(usb.sent.size(), 17u);
    EXPECT_EQ(Bytes(usb.sent[0].begin(), usb.sent[0].begin() + 4), (Bytes{0x85, 0x06, 0xEB, 0x20}));
    EXPECT_EQ(usb.sent[1], Cat({{0x09, 0x00, 0x05, 0x1D, 0x06},
                                Be(1.0f),
                                Be(1.0f),
                                {0x3F, 0x7E, 0xFF, 0x25, 0xBF, 0xFF, 0x7E, 0xF1},
                                Be(1.0f),
                                Be(1.0f)}));
    // Re-encoded from the host fields: the factory's zero coordinates go out as 0x80 (-0.0).
    SurroundLayout sent = DecodeSurroundLayout(&usb.sent[16][4]);
    SurroundLayout factory = DecodeSurroundLayout(kFactorySurroundLayout.data());
    EXPECT_EQ(sent.pos, factory.pos);
    EXPECT_EQ(usb.sent[16][4 + 2], 0x80);
    EXPECT_EQ(usb.sent[16][4 + 16], 0x85);
}

TEST_F(CommandsTest, ModeAndMachineSettings) {
    state.settingsChanged = true;
    // Storing a mode clears settingsChanged and makes that mode current.
    cmd.SaveDeviceMode(2);
    EXPECT_FALSE(state.settingsChanged);
    EXPECT_EQ(state.currentMode, 2);
    // Only storing a mode makes the device's settings match a mode again.
    state.settingsChanged = true;
    for (auto mode :
         {&Commands::SelectDeviceMode, &Commands::LoadDeviceMode, &Commands::RestoreDeviceMode}) {
        (cmd.*mode)(1);
        EXPECT_EQ(state.currentMode, 1);
        // currentMode goes back to 0, so each call must set the mode itself.
        state.currentMode = 0;
    }
    EXPECT_TRUE(state.settingsChanged);
    state.machineSettings[0] = 7;
    // Sending copies the settings into machineSettingsSent and emits one 15-byte payload starting
    // 0x91.
    cmd.SendMachineSettings();
    EXPECT_EQ(state.machineSettingsSent[0], 7);
    EXPECT_EQ(usb.sent.back().size(), 15u);
    EXPECT_EQ(usb.sent.back()[0], 0x91);
}

TEST_F(CommandsTest, ParamArrayIsCutAtItsRecord) {
    // Row (5,17) has room for two words but three are passed. The store writes only the two that
    // fit, while the payload still carries all twelve bytes.
    const ParamEntry* row = FindParam(5, 17); // two words
    // The next table row's record is where an overrun would land, so its first seven bytes are
    // saved for comparison.
    const ParamEntry& next = ParamTable()[ParamRowOf(row) + 1];
    auto before = std::vector<uint8_t>(store.image.begin() + next.recordOffset,
                                       store.image.begin() + next.recordOffset + 7);
    uint8_t words[12] = {0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC};
    cmd.SetParamArray(5, 17, words, 3);
    EXPECT_EQ(store.Word(*row, 1), 0xBBBBBBBBu);
    EXPECT_EQ(std::vector<uint8_t>(store.image.begin() + next.recordOffset,
                                   store.image.begin() + next.recordOffset + 7),
              before);
    EXPECT_EQ(usb.sent.back().size(), 5u + 12u); // still sent as asked
}

} // namespace
