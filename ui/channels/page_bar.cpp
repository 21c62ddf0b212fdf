/*
 * Builds the row of channel and page buttons for the output-section pages from a fixed table with
 * one spec per page. Each bar makes eight channel buttons and then three page buttons, shows or
 * hides each one as its spec says, and turns clicks into ChannelRequested or PageRequested signals
 * instead of acting on them. The pressed button is either fixed by the spec or follows the channel
 * given to SetPressedChannel, and ShowPressed re-marks all eleven buttons each time. ApplyLanguage
 * rewrites every caption from the spec.
 */
#include "ui/channels/page_bar.h"

#include "ui/controls/image_button.h"

#include <QHBoxLayout>
#include <algorithm>

namespace fenno {
namespace {

// Image ids passed to each button as its standard and pressed art.
constexpr int kStandardImage = 414;
constexpr int kPressedImage = 395;

// Caption pairs hold the Chinese text first and the English text second, picked by language 0 or
// 1.
constexpr BarCaption kLocation{"声场定位", "Location"};
// The compressor page's own wording for the same button.
constexpr BarCaption kLocationOnCompressor{"声道定位", "Location"};
constexpr BarCaption kRecord{"录音输出", "Record"};
constexpr BarCaption kDelay{"延时", "Delay"};
constexpr BarCaption kComp{"输出压限", "Comp"};

// The record and compressor pages are reachable only through 1074 and 1075, so the output
// and surround pages show both (the design left them hidden there). On the compressor and
// delay pages 1074 leads to the delay page and says so.
const std::array<PageBarSpec, 5> kSpecs{{
    {pagebar::kOutputPage,
     true,
     kPressedIsChannel,
     {{{kLocationButtonId, true, kLocation, pagebar::kSurroundPage},
       {kPageButton1074Id, true, kRecord, pagebar::kRecordPage},
       {kPageButton1075Id, true, kComp, pagebar::kCompressorPage}}}},
    {pagebar::kSurroundPage,
     true,
     kLocationButtonId,
     {{{kLocationButtonId, true, kLocation, pagebar::kSurroundPage},
       {kPageButton1074Id, true, kRecord, pagebar::kRecordPage},
       {kPageButton1075Id, true, kComp, pagebar::kCompressorPage}}}},
    // "Record" stands where "Location" stands elsewhere; "Comp" stays hidden.
    {pagebar::kRecordPage,
     true,
     kPageButton1074Id,
     {{{kPageButton1074Id, true, kRecord, pagebar::kRecordPage},
       {kLocationButtonId, true, kLocation, pagebar::kSurroundPage},
       {kPageButton1075Id, false, kComp, pagebar::kCompressorPage}}}},
    {pagebar::kCompressorPage,
     true,
     kPageButton1075Id,
     {{{kLocationButtonId, true, kLocationOnCompressor, pagebar::kSurroundPage},
       {kPageButton1074Id, true, kDelay, pagebar::kDelayPage},
       {kPageButton1075Id, true, kComp, pagebar::kCompressorPage}}}},
    {pagebar::kDelayPage,
     true,
     kPageButton1074Id,
     {{{kLocationButtonId, true, kLocation, pagebar::kSurroundPage},
       {kPageButton1074Id, true, kDelay, pagebar::kDelayPage},
       {kPageButton1075Id, true, kComp, pagebar::kCompressorPage}}}},
}};

// ch is 0-based but shown 1-based: ch 2 in language 1 gives "CH 3". Any language other than 1 gets
// the Chinese form.
QString ChannelCaption(int ch, int language) {
    return (language == 1 ? QStringLiteral("CH %1") : QStringLiteral("通道%1")).arg(ch + 1);
}

} // namespace

// Returns the position in kChannelButtonIds, not an id offset. Because the ids are out of order,
// 1070 gives channel 2 and 1072 gives channel 1. A page button id such as 1073 gives -1.
int ChannelOfButton(int id) {
    const auto it = std::find(kChannelButtonIds.begin(), kChannelButtonIds.end(), id);
    return it == kChannelButtonIds.end() ? -1 : static_cast<int>(it - kChannelButtonIds.begin());
}

const std::array<PageBarSpec, 5>& PageBarSpecs() {
    return kSpecs;
}

// Linear scan over the five rows. An unknown template, for example 999, silently gets the first
// row, which is the output page's row.
const PageBarSpec& PageBarSpecFor(int pageTemplate) {
    for (const PageBarSpec& spec : kSpecs)
        if (spec.page == pageTemplate) return spec;
    return kSpecs.front();
}

COutputPageBar::COutputPageBar(int pageTemplate, QWidget* parent)
    : COutputPageBar(PageBarSpecFor(pageTemplate), parent) {}

// The spec is copied into m_spec, so the bar does not depend on the caller's object staying alive.
COutputPageBar::COutputPageBar(const PageBarSpec& spec, QWidget* parent)
    : QWidget(parent), m_spec(spec) {
    // The host page's caption walk looks through the bar to its buttons.
    setProperty("captionPassThrough", true);
    // Build must run first: ApplyLanguage and ShowPressed both walk m_buttons and dereference
    // every slot.
    Build();
    ApplyLanguage(0);
    ShowPressed();
}

CGdipButton* COutputPageBar::MakeButton(int id) {
    auto* button = new CGdipButton(id, this);
    button->setImages(kStandardImage, kPressedImage);
    button->setTextColour(Qt::white);
    return button;
}

// m_buttons slots 0..7 hold the channel buttons in kChannelButtonIds order, and slots 8..10 hold
// the page buttons in spec order. Eight plus three fills all kPageBarButtonCount slots. The
// trailing stretch keeps the buttons packed to the left.
void COutputPageBar::Build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int ch = 0; ch < static_cast<int>(kChannelButtonIds.size()); ++ch) {
        CGdipButton* button = MakeButton(kChannelButtonIds[static_cast<size_t>(ch)]);
        button->setVisible(m_spec.channelsVisible);
        // ch is captured by value, so each button emits its own channel index.
        connect(button, &CGdipButton::clicked, this, [this, ch] { emit ChannelRequested(ch); });
        m_buttons[static_cast<size_t>(ch)] = button;
        layout->addWidget(button);
    }
    for (size_t i = 0; i < m_spec.pageButtons.size(); ++i) {
        const PageBarButton& entry = m_spec.pageButtons[i];
        CGdipButton* button = MakeButton(entry.id);
        button->setVisible(entry.visible);
        // The target template is copied out so the lambda captures a plain int.
        const int opens = entry.opens;
        connect(button, &CGdipButton::clicked, this, [this, opens] { emit PageRequested(opens); });
        m_buttons[kChannelButtonIds.size() + i] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

// Returns the first button whose control id matches, or nullptr. Null slots are skipped.
CGdipButton* COutputPageBar::Button(int id) const {
    for (CGdipButton* button : m_buttons)
        if (button && button->controlId() == id) return button;
    return nullptr;
}

// Does nothing on pages with a fixed pressed button. Any value outside 0..7, for example 8, is
// stored as -1, and then no channel button shows pressed.
void COutputPageBar::SetPressedChannel(int ch) {
    if (m_spec.pressedId != kPressedIsChannel) return;
    m_pressedChannel = ch >= 0 && ch < static_cast<int>(kChannelButtonIds.size()) ? ch : -1;
    ShowPressed();
}

// On a channel-following page with channel 2 stored, this selects 1070. With -1 stored, the id is
// -1, which matches none of the table ids, so every button is deselected. On other pages the
// spec's id is used, for example 1074 on the record page.
void COutputPageBar::ShowPressed() {
    const int pressedId =
        m_spec.pressedId == kPressedIsChannel
            ? (m_pressedChannel >= 0 ? kChannelButtonIds[static_cast<size_t>(m_pressedChannel)]
                                     : -1)
            : m_spec.pressedId;
    for (CGdipButton* button : m_buttons)
        button->setSelected(button->controlId() == pressedId);
}

// Any value other than 1 is stored as 0. Channel captions fill slots 0..7, and page captions fill
// the slots after them in spec order.
void COutputPageBar::ApplyLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    for (int ch = 0; ch < static_cast<int>(kChannelButtonIds.size()); ++ch)
        m_buttons[static_cast<size_t>(ch)]->setText(ChannelCaption(ch, m_language));
    for (size_t i = 0; i < m_spec.pageButtons.size(); ++i)
        m_buttons[kChannelButtonIds.size() + i]->setText(
            m_spec.pageButtons[i].caption.Text(m_language));
}

} // namespace fenno
