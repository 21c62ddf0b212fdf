/*
 * Tests the per-channel logic of the eight output channels. It covers speaker roles with their
 * names, partners and link pairs, and link sets and groups built from roles and three link flags.
 * It also covers channel equality and CopyChannel, checked through the target heads of the
 * payloads a RecordingTransport captures. Band-field number parsing, slider conversions and texts,
 * and compressor values prepared for sending are tested too. In these tests channel ch maps to
 * module ch+5, EQ block ch+7 and advanced EQ block ch+16. Tests clear usb.sent after setup writes,
 * so only the calls under test are compared.
 */
#include "eq/eq_block.h"
#include "protocol/bytes.h"
#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "recording_transport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace fenno;
using fenno::test::RecordingTransport;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ChannelFixture : ::testing::Test {
    ParamStore store;
    DeviceState state;
    RecordingTransport usb{false};
    Commands cmd{store, state};
    // Points Commands at the recorder before each test body, so payloads sent during the test land
    // in usb.sent.
    void SetUp() override { cmd.SetTransport(&usb); }

    // Writes each channel's role through Commands and then clears the sent list, so these role
    // writes never show up in the heads a test compares.
    void SetRoles(const std::array<int, 8>& roles) {
        for (int ch = 0; ch < kOutputChannels; ++ch)
            cmd.SetParam(ch + 5, OutputChannelParams(ch).role.index, roles[ch]);
        usb.sent.clear();
    }
    // The first four payload bytes name the target: 09 00 module index, or 85 hi lo n.
    std::vector<Bytes> Heads() const {
        // Keeps up to four leading bytes per payload; the min guards payloads shorter than four
        // bytes.
        std::vector<Bytes> heads;
        for (const Bytes& p : usb.sent)
            heads.emplace_back(p.begin(), p.begin() + std::min<size_t>(4, p.size()));
        return heads;
    }
};

Bytes ParamHead(int module, int index) {
    return {0x09, 0x00, uint8_t(module), uint8_t(index)};
}

// Builds 85, then the record offset as a high byte and a low byte, then 07. For example, offset
// 0x0123 gives 85 01 23 07.
Bytes RecordHead(int block, int band) {
    const int off = EqRecordOffset(block, band);
    return {0x85, uint8_t(off >> 8), uint8_t(off), 0x07};
}

// What SetEqBand puts on the wire: the coefficients, then the record.
std::vector<Bytes> BandHeads(int block, int band) {
    const EqBlockInfo& b = kEqBlocks[block];
    return {ParamHead(b.module, b.baseIndex + band), RecordHead(block, band)};
}

// Heads for bands 13 and 14 of the channel's block, each as a coefficient head followed by a
// record head. These are the split records that delay settings rewrite.
std::vector<Bytes> SplitHeads(int ch) {
    std::vector<Bytes> h = BandHeads(ch + 7, 13);
    for (const Bytes& b : BandHeads(ch + 7, 14))
        h.push_back(b);
    return h;
}

std::vector<Bytes> Join(std::initializer_list<std::vector<Bytes>> parts) {
    std::vector<Bytes> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- roles --------------------------------------------------------------------------------

TEST(SpeakerRoles, NamesPartnersAndPairs) {
    struct Case {
        int role;
        const char* zh;
        const char* en;
        int partner;
        int pair;
        int selector;
    };
    // Roles 0 to 7 have a name in each language, 0 and 1. Front, side and back roles pair even
    // with odd and share link pairs 0, 1 and 2. SUB and CEN have no partner and pair -1. The
    // selector index equals the role. Any other byte gets empty names, kNoRole and -1.
    const Case cases[] = {
        {0, "前置左", "CH-L", 1, 0, 0},
        {1, "前置右", "CH-R", 0, 0, 1},
        {2, "侧环绕左", "CH-SL", 3, 1, 2},
        {3, "侧环绕右", "CH-SR", 2, 1, 3},
        {4, "超低", "CH-SUB", kNoRole, -1, 4},
        {5, "中置", "CH-CEN", kNoRole, -1, 5},
        {6, "后环绕左", "CH-SBL", 7, 2, 6},
        {7, "后环绕右", "CH-SBR", 6, 2, 7},
        // Bytes a device or a mode file may hold: unpaired, no name, no selector item.
        {8, "", "", kNoRole, -1, -1},
        {9, "", "", kNoRole, -1, -1},
        {255, "", "", kNoRole, -1, -1},
        {-1, "", "", kNoRole, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(RoleName(c.role, 0), c.zh);
        EXPECT_EQ(RoleName(c.role, 1), c.en);
        EXPECT_EQ(RolePartner(c.role), c.partner);
        EXPECT_EQ(RoleLinkPair(c.role), c.pair);
        EXPECT_EQ(RoleSelectorIndex(c.role), c.selector);
    }
}

// Factory roles equal the channel number. Writing 200 into the fourth byte of CH3's role value in
// the device image makes the host value read 200. ChannelRole still reports kNoRole, because it
// accepts only 0 to 7. Channels -1 and 8 are out of range.
TEST_F(ChannelFixture, ChannelRoleComesFromTheHostValueAndRejectsBytesAboveSeven) {
    for (int ch = 0; ch < kOutputChannels; ++ch)
        EXPECT_EQ(ChannelRole(store, ch), ch); // factory roles follow the channel number
    // A device image with role byte 200 on CH3.
    const ParamEntry* row = FindParam(OutputChannelParams(2).role);
    store.image[row->ValueOffset() + 3] = 200;
    store.ApplyDeviceImage();
    EXPECT_EQ(store.Host(7, 16), 200);
    EXPECT_EQ(ChannelRole(store, 2), kNoRole);
    EXPECT_EQ(ChannelRole(store, -1), kNoRole);
    EXPECT_EQ(ChannelRole(store, 8), kNoRole);
}

// ---- link flags and link sets -------------------------------------------------------------

TEST(LinkFlagsRecord, ToAndFromQtOption) {
    struct Case {
        const char* name;
        Bytes record;
        std::optional<LinkFlags> flags;
    };
    // Only an 8-byte record is accepted. Its first three bytes become the three flags, any
    // non-zero byte counts as set, and the other five bytes are ignored. Any other length gives
    // nullopt.
    const Case cases[] = {
        {"all clear", Bytes(8, 0), LinkFlags{0, 0, 0}},
        {"first and third", {1, 0, 1, 0, 0, 0, 0, 0}, LinkFlags{1, 0, 1}},
        {"any non-zero byte is set", {2, 255, 0, 9, 9, 9, 9, 9}, LinkFlags{1, 1, 0}},
        {"too short", {1, 1, 1}, std::nullopt},
        {"too long", Bytes(9, 1), std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkFlagsFromQtOption(c.record), c.flags) << c.name;

    // A non-zero flag such as 7 is written as 1, and the five trailing bytes are zero.
    const auto record = QtOptionFromLinkFlags({1, 0, 7});
    EXPECT_EQ(Bytes(record.begin(), record.end()), (Bytes{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LinkFlagsFromQtOption(record), (LinkFlags{1, 0, 1}));
}

TEST_F(ChannelFixture, LinkSetFollowsRolesAndFlags) {
    constexpr std::array<int, 8> kFactory{0, 1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* name;
        std::array<int, 8> roles;
        LinkFlags flags;
        int channel;
        std::vector<int> expected;
    };
    // LinkSet gives the channel plus every channel holding its role or its partner role, but only
    // when the flag for that role's pair is set. For example, with roles {0,1,2,0,…}, channel 0
    // links to 1 and 3. SUB, CEN and roles above 7 never link. A channel outside 0 to 7 gives an
    // empty mask.
    const Case cases[] = {
        {"front pair linked", kFactory, {1, 1, 1}, 0, {0, 1}},
        {"odd role finds its even partner", kFactory, {1, 1, 1}, 1, {0, 1}},
        {"side pair", kFactory, {1, 1, 1}, 3, {2, 3}},
        {"back pair", kFactory, {1, 1, 1}, 7, {6, 7}},
        {"flag clear", kFactory, {0, 1, 1}, 0, {0}},
        {"another pair's flag does not count", kFactory, {0, 1, 1}, 1, {1}},
        {"SUB is never linked", {4, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, 2, {2}},
        {"CEN is never linked", {5, 5, 0, 1, 4, 5, 6, 7}, {1, 1, 1}, 0, {0}},
        {"two channels in role L and one R", {0, 1, 2, 0, 4, 5, 6, 7}, {1, 1, 1}, 0, {0, 1, 3}},
        {"same role twice, flag clear", {0, 1, 2, 0, 4, 5, 6, 7}, {0, 0, 0}, 0, {0}},
        {"partner role nowhere", {0, 4, 4, 4, 4, 4, 4, 4}, {1, 1, 1}, 0, {0}},
        {"role above 7 is unpaired", {0, 1, 9, 9, 4, 5, 6, 7}, {1, 1, 1}, 2, {2}},
        {"role above 7 is not a partner", {0, 1, 9, 8, 4, 5, 6, 7}, {1, 1, 1}, 0, {0, 1}},
        {"channel outside 0..7", kFactory, {1, 1, 1}, 8, {}},
        {"negative channel", kFactory, {1, 1, 1}, -1, {}},
    };
    // Every case rewrites all eight roles, so no case depends on the one before it.
    for (const Case& c : cases) {
        SetRoles(c.roles);
        EXPECT_EQ(MaskChannels(LinkSet(store, c.flags, c.channel)), c.expected) << c.name;
    }
}

// LinkGroup takes a pair index and lists, ascending, each channel whose role belongs to that pair.
// With roles {7,0,6,1,4,0,9,5}, pair 0 (roles 0 and 1) is channels 1, 3 and 5, and pair 2 is
// channels 0 and 2. Side roles appear nowhere, and pairs 3 and -1 do not exist, so those lists are
// empty.
TEST_F(ChannelFixture, LinkGroupIsEveryChannelOfThePairAscending) {
    SetRoles({7, 0, 6, 1, 4, 0, 9, 5});
    EXPECT_EQ(LinkGroup(store, 0), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(LinkGroup(store, 1), (std::vector<int>{}));
    EXPECT_EQ(LinkGroup(store, 2), (std::vector<int>{0, 2}));
    EXPECT_EQ(LinkGroup(store, 3), (std::vector<int>{}));
    EXPECT_EQ(LinkGroup(store, -1), (std::vector<int>{}));
}

// ---- equality and copy --------------------------------------------------------------------

struct DiffCase {
    const char* name;
    std::function<void(Commands&)> change; // applied to CH2 (module 6, block 8)
    std::vector<Bytes> copyHeads;          // what copying CH1 over CH2 must send
};

// Each case starts CH1 and CH2 equal and changes one item of CH2. Copying CH1 over CH2 must then
// send only that item's heads and restore equality. A band change sends its coefficient and record
// heads, a split change sends only the split heads, and a delay-mode change sends the mode
// parameter followed by the split heads.
TEST_F(ChannelFixture, EachComparedItemIsFoundAndCopiedAlone) {
    const std::vector<DiffCase> cases = {
        {"direct level", [](Commands& c) { c.SetParam(6, 20, 50); }, {ParamHead(6, 20)}},
        {"reverb level", [](Commands& c) { c.SetParam(6, 21, 50); }, {ParamHead(6, 21)}},
        {"echo level", [](Commands& c) { c.SetParam(6, 22, 50); }, {ParamHead(6, 22)}},
        {"music level", [](Commands& c) { c.SetParam(6, 23, 0); }, {ParamHead(6, 23)}},
        {"EQ bypass", [](Commands& c) { c.SetParam(6, 15, 1); }, {ParamHead(6, 15)}},
        {"delay switch", [](Commands& c) { c.SetParam(6, 19, 0); }, {ParamHead(6, 19)}},
        {"split row", [](Commands& c) { c.SetDelaySplit(1, 7); }, SplitHeads(1)},
        {"delay mode", [](Commands& c) { c.SetDelayMode(1, 0); },
         Join({{ParamHead(6, 17)}, SplitHeads(1)})},
        {"delay time", [](Commands& c) { c.SetParam(6, 18, 12.5); }, {ParamHead(6, 18)}},
        {"compressor",
         [](Commands& c) { c.SetChannelCompressor(1, -20, 4, 10, 200); },
         {ParamHead(6, 27)}},
        {"compressor switch", [](Commands& c) { c.SetParam(6, 28, 0); }, {ParamHead(6, 28)}},
        {"band gain", [](Commands& c) { c.SetEqBand(8, 3, 1, 250, 3.0f, 1.414f); },
         BandHeads(8, 3)},
        {"band frequency", [](Commands& c) { c.SetEqBand(8, 0, 1, 40, 0.0f, 1.414f); },
         BandHeads(8, 0)},
        {"band Q", [](Commands& c) { c.SetEqBand(8, 5, 1, 1000, 0.0f, 4.0f); }, BandHeads(8, 5)},
        {"crossover section type", [](Commands& c) { c.SetEqBand(8, 12, 0, 16000, 0.0f, 1.414f); },
         BandHeads(8, 12)},
        {"advanced EQ band", [](Commands& c) { c.SetEqBand(17, 7, 1, 8000, -6.0f, 2.0f); },
         BandHeads(17, 7)},
        {"advanced EQ bypass", [](Commands& c) { c.SetParam(6, 38, 0); }, {ParamHead(6, 38)}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParamStore fresh;
        // Assigning a fresh ParamStore resets the contents while keeping the very object the
        // fixture's Commands was built with.
        store = fresh;
        ASSERT_TRUE(ChannelsEqual(store, 0, 1));
        c.change(cmd);
        EXPECT_FALSE(ChannelsEqual(store, 0, 1));
        // Equality is checked in both directions.
        EXPECT_FALSE(ChannelsEqual(store, 1, 0));
        usb.sent.clear();
        CopyChannel(cmd, store, 0, 1);
        EXPECT_EQ(Heads(), c.copyHeads);
        EXPECT_TRUE(ChannelsEqual(store, 0, 1));
    }
}

// Changes to parameters 26, 25 and 16 of CH2 are expected to leave the pair equal, and the copy
// sends nothing. Index 16 is the role, as the role test reads it back from Host(7, 16).
TEST_F(ChannelFixture, MutePhaseAndRoleAreNotCompared) {
    cmd.SetParam(6, 26, 0);
    cmd.SetParam(6, 25, -100);
    cmd.SetParam(6, 16, 4);
    usb.sent.clear();
    EXPECT_TRUE(ChannelsEqual(store, 0, 1));
    CopyChannel(cmd, store, 0, 1);
    EXPECT_TRUE(usb.sent.empty());
}

TEST_F(ChannelFixture, CopySendsTheSourceValuesInOrder) {
    // CH4 (module 8) differs from CH1 in every item; copy CH4 onto CH1.
    for (int index : {20, 21, 22, 23})
        cmd.SetParam(8, index, 30 + index);
    cmd.SetParam(8, 15, 1);
    cmd.SetParam(8, 19, 0);
    cmd.SetDelayMode(3, 0); // channels ship in mode 1
    cmd.SetDelaySplit(3, 25);
    cmd.SetParam(8, 18, 7.5);
    cmd.SetChannelCompressor(3, -30, 2.5f, 20, 300);
    cmd.SetParam(8, 28, 0);
    cmd.SetEqBand(10, 2, 4, 125, 6.0f, 0.7f);
    cmd.SetEqBand(10, 9, 18, 100, 0.0f, 0.707f);
    cmd.SetParam(8, 38, 0);
    cmd.SetEqBand(19, 0, 5, 62, -3.0f, 1.0f);
    usb.sent.clear();

    // The expected order is levels 20 to 23, bypass 15, delay switch 19, split heads, delay mode
    // 17, split heads again, delay time 18, compressor 27 and its switch 28. Then come CH1's bands
    // 2 and 9, advanced bypass 38 and advanced band 0. Only bands that differ are sent.
    CopyChannel(cmd, store, 3, 0);
    const std::vector<Bytes> expected = Join({
        {ParamHead(5, 20), ParamHead(5, 21), ParamHead(5, 22), ParamHead(5, 23), ParamHead(5, 15),
         ParamHead(5, 19)},
        SplitHeads(0),
        {ParamHead(5, 17)},
        SplitHeads(0),
        {ParamHead(5, 18), ParamHead(5, 27), ParamHead(5, 28)},
        BandHeads(7, 2),
        BandHeads(7, 9),
        {ParamHead(5, 38)},
        BandHeads(16, 0),
    });
    EXPECT_EQ(Heads(), expected);
    EXPECT_TRUE(ChannelsEqual(store, 0, 3));

    // Spot-check values on the wire and in the stores.
    Bytes level{0x09, 0x00, 0x05, 0x14, 0x01, 0, 0, 0, 0};
    // CH4's index 20 was set to 30 + 20 = 50. The payload is 09 00 05 14, a byte 01, then the
    // 32-bit big-endian device value of 50 as hundredths.
    StoreBe32(&level[5], HostToDevice(ValueKind::Hundredths, 50));
    EXPECT_EQ(usb.sent[0], level);
    const EqRecord split = store.ReadEqBand(7, 13);
    EXPECT_EQ(split.freqHz, 3000);
    EXPECT_EQ(split.type, 3); // high-frequency delay: high-pass at f1
    EXPECT_EQ(store.delayMode[0], 0);
    EXPECT_EQ(store.Host(5, 18), 7.5);
    EXPECT_EQ(store.compressor[0].ratio, 2.5f);
    EXPECT_EQ(store.ReadEqBand(16, 0).type, 5);

    usb.sent.clear();
    // A second copy finds nothing left to send.
    CopyChannel(cmd, store, 3, 0);
    EXPECT_TRUE(usb.sent.empty()) << "a second copy has nothing left to send";
}

// Content a device or a mode file may carry: the copy must still reach equality and stop.
TEST_F(ChannelFixture, CopyConvergesOnDeviceContent) {
    // CH1: delay 110 samples (2.2917 ms) and bands whose Q fields decode one float step low.
    const ParamEntry* delay = FindParam(5, 18);
    // 110 raw samples are written straight into the image, with no host value behind them, so the
    // delay exists only as device content.
    StoreBe32(&store.image[delay->ValueOffset()], 110);
    const std::array<uint16_t, 4> oddQ{251, 253, 502, 511};
    for (int band = 0; band < 4; ++band) {
        // The Q field is the 16-bit big-endian word at byte 4 of each record, here for bands 0 to
        // 3 of CH1's EQ and advanced EQ.
        StoreBe16(&store.image[EqRecordOffset(7, band) + 4], oddQ[band]);
        StoreBe16(&store.image[EqRecordOffset(16, band) + 4], oddQ[band]);
    }
    // A compressor written by some other tool: none of its words came from our encoder.
    const ParamEntry* comp = FindParam(5, 27);
    const std::array<float, 7> words{-13.7f, 0.0f, 0.6f, 20.0f, 0.05f, 0.0123f, 0.000321f};
    for (int w = 0; w < 7; ++w)
        StoreBeFloat(&store.image[comp->ValueOffset() + 4 * w], words[w]);
    store.ApplyDeviceImage();
    ASSERT_FALSE(ChannelsEqual(store, 0, 1));

    CopyChannel(cmd, store, 0, 1);
    EXPECT_TRUE(ChannelsEqual(store, 0, 1));
    for (int band = 0; band < 4; ++band) {
        const uint8_t* rec = store.EqRecordAt(8, band);
        // The copied records are expected to carry CH1's raw Q words unchanged.
        EXPECT_EQ(LoadBe16(rec + 4), oddQ[band]) << "band " << band;
    }
    usb.sent.clear();
    CopyChannel(cmd, store, 0, 1);
    EXPECT_TRUE(usb.sent.empty());

    // The pair still matches after the image is read back.
    std::copy(store.eq.begin(), store.eq.begin() + kEqSectionSize, store.image.begin());
    store.ApplyDeviceImage();
    EXPECT_TRUE(ChannelsEqual(store, 0, 1));
}

TEST_F(ChannelFixture, NonFiniteCompressorIsCopiedAsTheSliderMinimum) {
    // Attack word 0 decodes as an infinite time.
    const ParamEntry* comp = FindParam(5, 27);
    // The attack is word 5 of the compressor value.
    StoreBe32(&store.image[comp->ValueOffset() + 4 * 5], 0);
    store.ApplyDeviceImage();
    ASSERT_FALSE(std::isfinite(store.compressor[0].attackMs));
    // StoredCompressor reports a non-finite attack as 1 ms, the slider minimum.
    EXPECT_EQ(StoredCompressor(store, 0).attackMs, 1.0f);

    CopyChannel(cmd, store, 0, 1);
    ASSERT_EQ(Heads(), (std::vector<Bytes>{ParamHead(6, 27)}));
    const float attackWord = LoadBeFloat(&usb.sent[0][5 + 4 * 5]);
    // The word sent for 1 ms is 1 - exp(-1/48), about 0.0206. Offset 5 + 4*5 skips the 5-byte head
    // and words 0 to 4.
    EXPECT_FLOAT_EQ(attackWord, float(1.0 - std::exp(-1.0 / 48.0)));
    EXPECT_TRUE(ChannelsEqual(store, 0, 1));
    usb.sent.clear();
    CopyChannel(cmd, store, 0, 1);
    EXPECT_TRUE(usb.sent.empty()) << "an infinite value must not keep the pair unequal";
}

TEST_F(ChannelFixture, DifferingMembersAndBadChannels) {
    cmd.SetParam(8, 20, 10); // CH4
    const std::vector<int> group{0, 1, 3};
    // Only CH4 differs from the group's first member. A one-member group and an empty group both
    // give no members.
    EXPECT_EQ(DifferingMembers(store, group), (std::vector<int>{3}));
    EXPECT_EQ(DifferingMembers(store, std::vector<int>{3}), (std::vector<int>{}));
    EXPECT_EQ(DifferingMembers(store, std::vector<int>{}), (std::vector<int>{}));

    EXPECT_TRUE(ChannelsEqual(store, 2, 2));
    EXPECT_FALSE(ChannelsEqual(store, 0, 8));
    EXPECT_FALSE(ChannelsEqual(store, -1, 0));
    usb.sent.clear();
    // A copy onto itself, or with a channel outside 0 to 7, must send nothing.
    CopyChannel(cmd, store, 3, 3);
    CopyChannel(cmd, store, 3, 8);
    CopyChannel(cmd, store, -1, 0);
    EXPECT_TRUE(usb.sent.empty());
}

// ---- numbers typed into the band fields ---------------------------------------------------

TEST(ParseLeadingNumber, OnlyPlainDecimalNumbersCount) {
    struct Case {
        const char* text;
        double value;
    };
    // Optional leading whitespace and sign are accepted, then decimal digits with an optional
    // point and exponent; reading stops at the first other character. An exponent without digits
    // ends the number, and a comma is text. When no number leads, the value is 0. That also covers
    // "nan" and "inf" words, hex (which reads only "0"), a sign cut off by a space, and values
    // beyond double range.
    const Case cases[] = {
        {"12.5dB", 12.5}, {"  -3Hz", -3},   {"+6", 6},   {"\t1.414", 1.414},
        {"1000Hz", 1000}, {".5", 0.5},      {"5.", 5},   {"-.25", -0.25},
        {"1e3Hz", 1000},  {"2.5E-1", 0.25}, {"5e", 5}, // no exponent digits: "e" is trailing text
        {"5e+dB", 5},     {"abc", 0},       {"", 0},     {"-", 0},
        {"+.", 0},        {"dB12", 0},      {"nan", 0},  {"NaN", 0},
        {"inf", 0},       {"-infinity", 0}, {"0x10", 0}, // hex is not read: "0" then text
        {"0X1p4", 0},     {"1e999", 0},                  // beyond double range: not a number here
        {"- 3", 0},       {"1,5", 1},                    // the comma is text whatever the locale
        {"007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// ---- slider conversions -------------------------------------------------------------------

TEST(SliderConversion, SafePositionRoundsAndGuards) {
    struct Case {
        const char* name;
        double value;
        double scale;
        int min, max;
        int expected;
    };
    // The value times the scale is rounded, not truncated, and clamped to [min, max]. For example,
    // 1.41f is about 140.999996 after scaling, so it becomes 141, where truncation would give 140.
    // A non-finite input, even +inf, gives min. A finite input whose product overflows clamps to
    // max. When min is above max, the result is min.
    const Case cases[] = {
        {"rounds, not truncates", 2.2917, 10, 14, 1000, 23},
        {"float Q 1.41 is 141", double(1.41f), 100, 10, 3000, 141},
        {"half away from zero", -2.55, 10, -150, 150, -26},
        {"below range", -99, 1, -60, 0, -60},
        {"above range", 1e30, 10, 10, 300, 300},
        {"NaN gives min", kNaN, 1, 1, 1000, 1},
        {"+inf gives min", kInf, 1, 1, 1000, 1},
        {"-inf gives min", -kInf, 10, -150, 150, -150},
        {"huge finite product clamps high", 1e300, 1e300, 0, 100, 100},
        {"empty range gives min", 5, 1, 10, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeSliderPosition(c.value, c.scale, c.min, c.max), c.expected) << c.name;
}

TEST(SliderConversion, NamedConversionsAndTexts) {
    // 20 dB clamps to 150 tenths. A Q with the flag true may reach 1000 hundredths, while false
    // caps it at 200. Delay has a floor of 14 tenths, so 0 ms gives 14, and 30.0003 rounds to 300
    // ratio tenths.
    EXPECT_EQ(GainToTenths(-2.7f), -27);
    EXPECT_EQ(GainToTenths(20.0), 150);
    EXPECT_FLOAT_EQ(TenthsToGain(-27), -2.7f);
    EXPECT_EQ(QToHundredths(1.41f, true), 141);
    EXPECT_EQ(QToHundredths(0.707f, true), 71);
    EXPECT_EQ(QToHundredths(10.0, true), 1000);
    EXPECT_EQ(QToHundredths(10.0, false), 200);
    EXPECT_FLOAT_EQ(HundredthsToQ(141), 1.41f);
    EXPECT_EQ(DelayToTenths(2.2916666666), 23);
    EXPECT_EQ(DelayToTenths(0.0), 14);
    EXPECT_FLOAT_EQ(TenthsToDelay(23), 2.3f);
    EXPECT_EQ(RatioToTenths(2.4999f), 25);
    EXPECT_EQ(RatioToTenths(30.0003), 300);
    EXPECT_FLOAT_EQ(TenthsToRatio(25), 2.5f);
    // A NaN ratio becomes the slider minimum 1.0, while an in-range threshold such as -12.4 keeps
    // its fraction.
    EXPECT_EQ(ClampToSlider(kNaN, kRatioSlider), 1.0f);
    EXPECT_EQ(ClampToSlider(-70, kThresholdSlider), -60.0f);
    EXPECT_EQ(ClampToSlider(-12.4, kThresholdSlider), -12.4f);

    const std::pair<std::string, std::string> texts[] = {
        {FormatDelayTenths(DelayToTenths(2.2917)), "2.3ms"},
        {FormatDelayTenths(14), "1.4ms"},
        {FormatDelayTenths(1000), "100.0ms"},
        {FormatRatioTenths(10), "1.0:1"},
        {FormatRatioTenths(25), "2.5:1"},
        {FormatWholeDb(-60), "-60dB"},
        {FormatWholeMs(99.997), "100ms"},
        {FormatPercent(50), "50%"},
        {FormatHz(3000), "3000Hz"},
    };
    for (const auto& [got, want] : texts)
        EXPECT_EQ(got, want);
}

// ---- compressor re-send -------------------------------------------------------------------

TEST_F(ChannelFixture, FactoryReleaseGoesOutAsOneHundredMilliseconds) {
    // The factory release reads back as 99.997 ms, yet its slider position rounds to 100. The
    // positions are threshold 0, ratio 300, attack 1 and release 100.
    store.LoadFactoryImage();
    store.ApplyDeviceImage();
    ASSERT_LT(store.compressor[2].releaseMs, 100.0f); // reads back as 99.997
    EXPECT_EQ(CompressorPositions(store, 2), (std::array<int, 4>{0, 300, 1, 100}));

    const CompressorValues v = CompressorForSend(store, 2, CompressorSlider::Threshold, -20);
    cmd.SetChannelCompressor(2, v.threshold, v.ratio, v.attackMs, v.releaseMs);
    ASSERT_EQ(usb.sent.size(), 1u);
    const Bytes& p = usb.sent[0];
    // Module 7 index 27 (0x1B). The fifth byte is 07, matching the seven 32-bit words that follow,
    // just as the one-word level payload carries 01.
    ASSERT_EQ(Bytes(p.begin(), p.begin() + 5), (Bytes{0x09, 0x00, 0x07, 0x1B, 0x07}));
    auto word = [&](int w) { return Bytes(p.begin() + 5 + 4 * w, p.begin() + 9 + 4 * w); };
    auto be = [](float f) {
        Bytes b(4);
        StoreBeFloat(b.data(), f);
        return b;
    };
    EXPECT_EQ(word(0), be(-20.0f));
    // Ratio 30 goes out as 1 - 1/30.
    EXPECT_EQ(word(2), be(1.0f - 1.0f / 30.0f));
    EXPECT_EQ(word(5), be(float(1.0 - std::exp(-1.0 / (1.0 * 48.0)))));
    // Release is sent for exactly 100 ms, not for the 99.997 read back, so the word differs from
    // the one for 99 ms.
    EXPECT_EQ(word(6), be(float(1.0 - std::exp(-1.0 / (100.0 * 48.0)))));
    EXPECT_NE(word(6), be(float(1.0 - std::exp(-1.0 / (99.0 * 48.0)))));
}

TEST_F(ChannelFixture, CompressorForSendTable) {
    struct Case {
        const char* name;
        CompressorValues stored;
        CompressorSlider moved;
        int position;
        CompressorValues expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The moved slider takes its position, with ratio in tenths, clamped to the slider: ratio
    // position 5 gives 1. The unmoved threshold and ratio keep their stored fractions. Unmoved
    // times round to whole milliseconds: 4.6 gives 5 and 249.5 gives 250. Non-finite values become
    // minimums. Out-of-range stored values clamp: ratio 50 to 30, attack 0.2 to 1, release 5000 to
    // 1000.
    const Case cases[] = {
        {"moved threshold", {-10, 2, 5, 50}, CompressorSlider::Threshold, -40, {-40, 2, 5, 50}},
        {"moved ratio is tenths", {-10, 2, 5, 50}, CompressorSlider::Ratio, 25, {-10, 2.5f, 5, 50}},
        {"moved attack", {-10, 2, 5, 50}, CompressorSlider::Attack, 80, {-10, 2, 80, 50}},
        {"moved release", {-10, 2, 5, 50}, CompressorSlider::Release, 700, {-10, 2, 5, 700}},
        {"unmoved times round to nearest",
         {-10, 2, 4.6f, 249.5f},
         CompressorSlider::Threshold,
         -10,
         {-10, 2, 5, 250}},
        {"unmoved threshold and ratio keep fractions",
         {-12.4f, 3.33f, 5, 50},
         CompressorSlider::Attack,
         5,
         {-12.4f, 3.33f, 5, 50}},
        {"non-finite values become minimums",
         {nan, inf, -inf, nan},
         CompressorSlider::Threshold,
         0,
         {0, 1, 1, 1}},
        {"out-of-range values are clamped",
         {-90, 50, 0.2f, 5000},
         CompressorSlider::Threshold,
         -60,
         {-60, 30, 1, 1000}},
        {"a position outside the slider is clamped",
         {-10, 2, 5, 50},
         CompressorSlider::Ratio,
         5,
         {-10, 1, 5, 50}},
    };
    for (const Case& c : cases) {
        // Writing compressor[4] directly changes only the store and sends nothing.
        store.compressor[4] = c.stored;
        const CompressorValues v = CompressorForSend(store, 4, c.moved, c.position);
        EXPECT_EQ(v.threshold, c.expected.threshold) << c.name;
        EXPECT_EQ(v.ratio, c.expected.ratio) << c.name;
        EXPECT_EQ(v.attackMs, c.expected.attackMs) << c.name;
        EXPECT_EQ(v.releaseMs, c.expected.releaseMs) << c.name;
    }
    store.compressor[4] = {nan, nan, nan, nan};
    // All-NaN values give each slider's minimum position: -60, 10, 1 and 1.
    EXPECT_EQ(CompressorPositions(store, 4), (std::array<int, 4>{-60, 10, 1, 1}));
}

} // namespace
