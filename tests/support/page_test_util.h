// Page test helpers: the payloads a page should send, host values read back from the simulator
// or planted in the store, and checks every page shares (reachable controls are named, sliders
// stay in range).
#pragma once

#include "protocol/bytes.h"
#include "protocol/channel_logic.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/param_table.h"
#include "protocol/value_convert.h"
#include "protocol/value_kind.h"
#include "sim/sim_device.h"
#include "tests/support/page_rig.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace fenno::test {

// Upper-case hex of bytes followed by big-endian words, as PageRig::Payloads() prints them.
inline std::string Hex(std::initializer_list<uint32_t> bytes, std::span<const uint32_t> words) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    auto put = [&](uint8_t b) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    };
    for (uint32_t b : bytes)
        put(uint8_t(b));
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            put(uint8_t(w >> shift));
    return s;
}
inline std::string Hex(std::initializer_list<uint32_t> bytes,
                       std::initializer_list<uint32_t> words = {}) {
    return Hex(bytes, std::span<const uint32_t>(words.begin(), words.size()));
}

// The write command and address every payload for one parameter starts with.
inline std::string Prefix(ParamAddress a) {
    return Hex({0x09, 0x00, a.module, a.index});
}

// The one-value payload SetParam sends for a row.
inline std::string ParamPayload(ParamAddress a, double value) {
    const ParamEntry* row = FindParam(a);
    const double host = IsIntKind(row->kind) ? std::trunc(value) : double(float(value));
    return Hex({0x09, 0x00, a.module, a.index, 1}, {HostToDevice(row->kind, host)});
}
inline std::string ParamPayload(int module, int index, double value) {
    return ParamPayload(At(module, index), value);
}

// A one-word payload sent as it is (SetParamArray, raw percentages and counts).
inline std::string WordPayload(ParamAddress a, uint32_t word) {
    return Hex({0x09, 0x00, a.module, a.index, 1}, {word});
}
inline std::string WordPayload(int module, int index, uint32_t word) {
    return WordPayload(At(module, index), word);
}

inline uint32_t FloatWord(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Word `word` of a payload's values (after command, address and count).
inline uint32_t PayloadWord(const std::string& hex, int word) {
    return uint32_t(std::stoul(hex.substr(10 + 8 * size_t(word), 8), nullptr, 16));
}
inline float WordFloat(const std::string& hex, int word) {
    return std::bit_cast<float>(PayloadWord(hex, word));
}

// The host value the simulator holds for a parameter, decoded from its memory.
inline double SimHost(const SimDevice& sim, ParamAddress a) {
    const ParamEntry* row = FindParam(a);
    const auto mem = sim.Memory();
    return DeviceToHost(row->kind, LoadBe32(&mem[size_t(row->ValueOffset())]));
}

// Speaker roles that make linked pairs: FL+FR are channels {0, 3}, SL+SR {1, 2}; SUB, CEN, SBL
// and SBR as the factory has them.
inline constexpr std::array<int, 8> kPairedRoles{kRoleL,   kRoleSL,  kRoleSR,  kRoleL,
                                                 kRoleSub, kRoleCen, kRoleSBL, kRoleSBR};

// The parameter addresses of output channel k, built once.
inline const OutputChannelAddresses& Ch(int k) {
    static const std::array<OutputChannelAddresses, 8> all = [] {
        std::array<OutputChannelAddresses, 8> a{};
        for (int i = 0; i < 8; ++i)
            a[size_t(i)] = OutputChannelParams(i);
        return a;
    }();
    return all[size_t(k)];
}

// One band's EQ record in the simulator's memory, once every queued write was answered.
inline EqRecord DrainedEqBand(PageRig& rig, int block, int band) {
    EXPECT_TRUE(rig.Drain());
    const auto memory = rig.sim.Memory();
    return DecodeEqRecord(memory.data() + EqRecordOffset(block, band));
}

// Payloads that start with `prefix`, oldest first, once every queued write was answered.
inline std::vector<std::string> DrainedPayloads(PageRig& rig, const std::string& prefix) {
    EXPECT_TRUE(rig.Drain());
    return rig.PayloadsStarting(prefix);
}
inline std::vector<std::string> DrainedPayloads(PageRig& rig, ParamAddress a) {
    return DrainedPayloads(rig, Prefix(a));
}

// What a table row of page actions expects: the last payload sent to each address in `reaches`,
// and nothing sent to the addresses in `silent`.
using LastPayloads = std::vector<std::pair<ParamAddress, std::string>>;
inline void ExpectLastPayloads(PageRig& rig, const LastPayloads& reaches,
                               const std::vector<ParamAddress>& silent) {
    for (const auto& [address, payload] : reaches) {
        const std::vector<std::string> sent = DrainedPayloads(rig, address);
        ASSERT_FALSE(sent.empty()) << Prefix(address);
        EXPECT_EQ(sent.back(), payload) << Prefix(address);
    }
    for (ParamAddress a : silent)
        EXPECT_TRUE(DrainedPayloads(rig, a).empty()) << Prefix(a) << " should not have been sent";
}

// Shows a page at the smallest area the view gives it, lets it settle and forgets what it
// sent on the way.
inline void ShowSettled(QWidget& page, PageRig& rig, QSize size = {1024, 520}) {
    page.resize(size);
    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(rig.Drain());
    rig.ClearJournal();
}

// Plants a host value straight in the store, past every check a command would make.
inline void SetStoreHost(ParamStore& store, ParamAddress a, double value) {
    store.host[size_t(ParamRowOf(FindParam(a)))] = value;
}

// Shown widgets a keyboard or screen-reader user can reach: focusable ones, buttons, and any of
// the extra kinds given.
template <class... Extra> std::vector<QWidget*> ReachableControls(QWidget* root) {
    std::vector<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        const bool interactive = w->focusPolicy() != Qt::NoFocus ||
                                 qobject_cast<QAbstractButton*>(w) ||
                                 (qobject_cast<Extra*>(w) || ...);
        if (interactive) out.push_back(w);
    }
    return out;
}

// Every reachable control has an accessible name; `trace` says which pass failed.
template <class... Extra>
void ExpectReachableControlsNamed(QWidget* root, const std::string& trace) {
    for (QWidget* w : ReachableControls<Extra...>(root)) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(iface) << trace << ' ' << w->metaObject()->className();
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
            << trace << ' ' << w->metaObject()->className() << " id " << ControlId(w);
    }
}

// Every image slider under root stands inside its range.
inline void ExpectSlidersInRange(QWidget* root) {
    for (CXBmpSlider* slider : root->findChildren<CXBmpSlider*>()) {
        EXPECT_GE(slider->getPos(), slider->minimum()) << slider->controlId();
        EXPECT_LE(slider->getPos(), slider->maximum()) << slider->controlId();
    }
}

// A mouse drag of the thumb from where it stands to the centre of the thumb at `pos`.
inline void DragThumb(CXBmpSlider* s, int pos) {
    const SliderGeometry g = s->mapping();
    const QPoint from = g.thumbRect(s->getPos()).center();
    const QPoint to = g.thumbRect(pos).center();
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    QTest::mouseMove(s, (from + to) / 2);
    QTest::mouseMove(s, to);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
}

// A mouse drag of the thumb to the first pixel the slider's own mapping turns into `pos`.
inline void DragToPixelOf(CXBmpSlider* s, int pos) {
    const SliderGeometry g = s->mapping();
    const QPoint from = g.thumbRect(s->getPos()).center();
    QPoint to = from;
    for (int x = 0; x < s->width(); ++x)
        if (g.dragPos(QPoint(x, from.y())) == pos) {
            to = QPoint(x, from.y());
            break;
        }
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    QTest::mouseMove(s, (from + to) / 2);
    QTest::mouseMove(s, to);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
}

// A pixel may span several steps; at most `keys` arrow presses finish the move exactly.
inline void FinishWithArrows(CXBmpSlider* s, int pos, int keys) {
    for (int guard = 0; s->getPos() != pos && guard < keys; ++guard)
        QTest::keyClick(s, s->getPos() < pos ? Qt::Key_Right : Qt::Key_Left);
}

// A mouse drag of the thumb to about `pos`; a pixel may span several steps, so the arrow keys
// finish the move exactly.
inline void DragExactly(CXBmpSlider* s, int pos) {
    DragThumb(s, pos);
    FinishWithArrows(s, pos, 20);
}

// The toggle a screen reader would trigger.
inline void ToggleAction(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(iface && iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// A click on the box itself, not on the empty end of a wide check box.
inline void ClickBox(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

} // namespace fenno::test
