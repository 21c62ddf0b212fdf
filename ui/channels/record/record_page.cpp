/*
 * Edits one fixed record channel: five level sliders, a compressor group and an EQ editor. Each
 * edit is sent at once through the context's command object. RefreshFromStore is the only path
 * that reads stored values back into the controls. The EQ editor writes to no block; bands it
 * writes are recorded with WriteEqRecord under kRecordEqBlock, and ShowKeptBands reads them back
 * from the store whenever the editor reloads. The constructor builds every widget before calling
 * ApplyTexts and RefreshFromStore, because both touch all of them.
 */
#include "ui/channels/record/record_page.h"

#include "eq/eq_band.h"
#include "eq/eq_block.h"
#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/page_bar_links.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// Index order must match LevelAddress and the slider id arrays: entries 0..3 are the mix levels
// and entry 4 is the record level.
constexpr std::array<BilingualText, 5> kLevelCaptions{{
    {"直达声音量", "Direct"},
    {"混响音量", "Reverb"},
    {"回声音量", "Echo"},
    {"音乐音量", "Music"},
    {"录音电平", "Rec Level"},
}};
constexpr BilingualText kTitle{"录音输出", "Record"};
constexpr BilingualText kLevelGroup{"录音混音", "Record mix"};
constexpr BilingualText kCompressorGroup{"压限", "Compressor"};
constexpr BilingualText kEqGroup{"录音均衡", "Record EQ"};
constexpr BilingualText kEqNote{
    "录音均衡只保存在电脑上，不发送到设备。",
    "The record EQ is kept on this PC only; it is not sent to the device."};

// which must be 0..4; it indexes the array without a check. The addresses are fetched afresh on
// every call.
ParamAddress LevelAddress(int which) {
    const RecordChannelAddresses a = RecordChannelParams();
    const std::array<ParamAddress, 5> levels{a.directLevel, a.reverbLevel, a.echoLevel,
                                             a.musicLevel, a.recordLevel};
    return levels[size_t(which)];
}

} // namespace

// Any language other than 1 is treated as 0.
CDialogRec::CDialogRec(PageContext& context, QWidget* parent)
    : CViewPage(parent), m_context(context), m_language(context.Language() == 1 ? 1 : 0) {
    PaintBackground(this);

    // The bar uses the record page's row, where Record shows pressed and Comp is hidden.
    // OpenPagesFromBar makes a channel button open the output page on that channel.
    m_bar = new COutputPageBar(kRecordPage, this);
    OpenPagesFromBar(m_bar, m_context, this);

    m_title = MakePageTitle(this);

    m_eqGroupBox = MakeCaptionGroup(this);
    // The editor has no crossover selector and lists kRecordBands (5) rows.
    m_eq = new CEqEditorGroup(m_context.Cmd(), m_context.Store(),
                              EqEditorOptions{.crossoverSelector = false, .listRows = kRecordBands},
                              m_eqGroupBox);
    // The group writes to no block; the page keeps each written band on the PC instead.
    m_eq->SetTargets([](int) { return std::vector<int>{}; });
    connect(m_eq, &CEqEditorGroup::bandWritten, this, &CDialogRec::KeepBand);
    // The group loads bands from the device image only, where block 15 has no records.
    connect(m_eq, &CEqEditorGroup::reloaded, this, &CDialogRec::ShowKeptBands);
    // The second argument is ignored; only the source block is passed on to PasteOnto.
    m_eq->SetPasteHandler([this](int source, int) { PasteOnto(source); });
    // The clipboard lives in the context, so an EQ block copied on another page can be pasted
    // here.
    m_eq->SetClipboard([this] { return m_context.CopiedEqBlock(); },
                       [this](int block) { m_context.SetCopiedEqBlock(block); });
    m_eq->SetFileChooser(
        [this](bool save, const QString& title, const QString& filters, QString* selected) {
            return m_context.ChooseFile(save, title, filters, selected);
        });
    m_eqNote = new QLabel(m_eqGroupBox);
    m_eqNote->setWordWrap(true);
    auto* eqLayout = new QVBoxLayout(m_eqGroupBox);
    eqLayout->setContentsMargins(6, 4, 6, 4);
    eqLayout->setSpacing(2);
    eqLayout->addWidget(m_eq, 1);
    eqLayout->addWidget(m_eqNote);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(BuildLevels());
    m_compGroup = new CCompressorGroup(150, {}, this);
    connect(m_compGroup, &CCompressorGroup::sliderMoved, this, &CDialogRec::OnCompressor);
    connect(m_compGroup, &CCompressorGroup::switchToggled, this, &CDialogRec::OnCompressorSwitch);
    left->addWidget(m_compGroup);
    left->addStretch(1);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    body->addLayout(left);
    body->addWidget(m_eqGroupBox, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addWidget(m_bar, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(4);
    page->addLayout(top);
    page->addLayout(body, 1);

    // ApplyTexts runs before RefreshFromStore, so the captions, including the accessible names
    // taken from them, are set before values are shown.
    ApplyTexts();
    RefreshFromStore();
}

CDialogRec::~CDialogRec() = default;

CXBmpSlider* CDialogRec::MakeSlider(int id, int min, int max, QWidget* parent) {
    auto* s = MakeImageSlider(id, kStandardSliderArt, kPageBackground, parent);
    s->setRange(min, max);
    s->setMinimumWidth(150);
    return s;
}

// Rows 0..3 hold the mix levels and the record level goes on row 5. This leaves row 4 empty, and
// it is kept 6 pixels high as a gap.
QWidget* CDialogRec::BuildLevels() {
    m_levelGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_levelGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        m_levelCaptions[i] = new QLabel(m_levelGroup);
        SetControlId(m_levelCaptions[i], kLevelCaptionIds[i]);
        m_levels[i] =
            MakeSlider(kLevelSliderIds[i], kLevelSlider.min, kLevelSlider.max, m_levelGroup);
        m_levelValues[i] = MakeValueLabel(kLevelValueIds[i], 52, m_levelGroup);
        // The record level sits a little apart from the four mix levels.
        const int row = i < 4 ? i : 5;
        grid->addWidget(m_levelCaptions[i], row, 0);
        grid->addWidget(m_levels[i], row, 1);
        grid->addWidget(m_levelValues[i], row, 2);
        // i is captured by value, so each slider reports its own index to OnLevel.
        connect(m_levels[i], &CXBmpSlider::positionChanged, this,
                [this, i](int, int pos) { OnLevel(i, pos); });
    }
    grid->setRowMinimumHeight(4, 6);
    grid->setColumnStretch(1, 1);
    return m_levelGroup;
}

// ---- language ----

void CDialogRec::ApplyLanguage(int language) {
    // Texts are rebuilt and values re-read after the language changes.
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

// The page's own texts are set first. ApplyCaptions then runs for this template and may replace
// them. Accessible names are copied from the caption labels afterwards, so they match whatever
// text ended up shown.
void CDialogRec::ApplyTexts() {
    const int lang = m_language;
    m_title->setText(kTitle.Text(lang));
    m_levelGroup->setTitle(kLevelGroup.Text(lang));
    m_compGroup->setTitle(kCompressorGroup.Text(lang));
    m_eqGroupBox->setTitle(kEqGroup.Text(lang));
    for (int i = 0; i < 5; ++i)
        m_levelCaptions[i]->setText(kLevelCaptions[i].Text(lang));
    m_compGroup->SetBuiltInTexts(lang);
    m_eqNote->setText(kEqNote.Text(lang));

    m_context.ApplyCaptions(this, kRecordPage);

    for (int i = 0; i < 5; ++i)
        m_levels[i]->setAccessibleName(m_levelCaptions[i]->text());
    m_compGroup->NameSliders();
    m_bar->ApplyLanguage(lang);
    m_eq->ApplyLanguage(lang);
}

// ---- refresh ----

double CDialogRec::Host(int module, int index) const {
    return m_context.Store().Host(module, index);
}

// Each value label is formatted from the slider's position after setPos, not from the raw stored
// value, so the label always matches the slider. A stored compressor switch value of 0 means on,
// the inverse of what OnCompressorSwitch writes. The EQ is pointed at the record block again on
// every refresh, with its bypass control hidden.
void CDialogRec::RefreshFromStore() {
    for (int i = 0; i < 5; ++i) {
        const ParamAddress a = LevelAddress(i);
        m_levels[i]->setPos(ToSlider(Host(a.module, a.index), kLevelSlider));
        m_levelValues[i]->setText(QString::fromStdString(FormatPercent(m_levels[i]->getPos())));
    }
    const ParamAddress sw = RecordChannelParams().compressorSwitch;
    m_compGroup->ShowStore(m_context.Store(), kRecordChannel, Host(sw.module, sw.index) == 0);
    m_eq->SetBlock(kRecordEqBlock);
    m_eq->SetBypassShown(false);
}

// ---- EQ ----

void CDialogRec::KeepBand(int band) {
    // Records the written band and each of its followers, with the follower count capped at
    // kMaxFollowers. Indexes outside 0..4 are dropped. The frequency is rounded to a whole number,
    // so 999.6 is sent as 1000.
    const CEqPanel* panel = m_eq->Panel();
    auto keep = [this](const EqBand& b, int index) {
        if (index < 0 || index >= kRecordBands) return;
        m_context.Cmd().WriteEqRecord(kRecordEqBlock, index, b.gain, int(std::lround(b.frequency)),
                                      b.q, b.kind);
    };
    const EqBand* b = panel->Band(band);
    // A band index the panel does not know is ignored.
    if (!b) return;
    keep(*b, band);
    for (int k = 0; k < std::min(b->followerCount, kMaxFollowers); ++k)
        if (const EqBand* f = panel->Band(b->followers[size_t(k)]))
            keep(*f, b->followers[size_t(k)]);
}

void CDialogRec::ShowKeptBands() {
    // Acts only while the panel shows the record block. It loads at most five bands, fewer if the
    // panel has fewer.
    CEqPanel* panel = m_eq->Panel();
    if (panel->Block() != kRecordEqBlock) return;
    const int count = std::min(kRecordBands, panel->BandCount());
    for (int i = 0; i < count; ++i) {
        const EqRecord r = m_context.Store().ReadEqBand(kRecordEqBlock, i);
        panel->SetBandKind(i, r.type);
        panel->SetBandGain(i, r.gainDb);
        // A recorded frequency of 0 is skipped, leaving the panel's own frequency for that band in
        // place.
        if (r.freqHz != 0) panel->SetBandFrequency(i, float(r.freqHz));
        panel->SetBandQ(i, r.q);
    }
    // The list rows are rebuilt from the panel so that the list shows the loaded values too.
    m_eq->List()->SetRows(panel->Bands());
}

void CDialogRec::PasteOnto(int source) {
    // Pasting from an invalid block, or from the record block onto itself, does nothing. A source
    // block with 10 bands copies only its first 5; one with 3 bands copies 3.
    if (!IsValidBlock(source) || source == kRecordEqBlock) return;
    const int count = std::min<int>(kEqBlocks[size_t(source)].bands, kRecordBands);
    for (int b = 0; b < count; ++b) {
        const EqRecord r = m_context.Store().ReadEqBand(source, b);
        m_context.Cmd().WriteEqRecord(kRecordEqBlock, b, r.gainDb, r.freqHz, r.q, r.type);
    }
}

void CDialogRec::ResetEq() {
    // Records a flat band (gain 0, default Q, peaking) at each default frequency of the record
    // block. Reload then makes the editor emit reloaded, and ShowKeptBands shows the reset values.
    const std::span<const int> freqs = DefaultFreqs(kRecordEqBlock);
    for (size_t b = 0; b < freqs.size(); ++b)
        m_context.Cmd().WriteEqRecord(kRecordEqBlock, int(b), 0.0f, freqs[b], kDefaultPeqQ,
                                      kFilterPeq);
    m_eq->Reload();
}

// ---- handlers ----

void CDialogRec::OnLevel(int which, int pos) {
    // The value label is updated from the slider position before the value is sent.
    m_levelValues[which]->setText(QString::fromStdString(FormatPercent(pos)));
    const ParamAddress a = LevelAddress(which);
    m_context.Cmd().SetParam(a.module, a.index, pos);
}

void CDialogRec::OnCompressorSwitch(bool checked) {
    // The switch is written inverted: checked sends 0 and unchecked sends 1, matching the == 0
    // test in RefreshFromStore.
    const ParamAddress a = RecordChannelParams().compressorSwitch;
    m_context.Cmd().SetParam(a.module, a.index, checked ? 0 : 1);
}

void CDialogRec::OnCompressor(int which, int pos) {
    // A single slider move becomes a full set of four compressor values: ValuesFor takes the moved
    // one from pos and the rest from the store, and all four are sent together.
    const CompressorValues v =
        CCompressorGroup::ValuesFor(m_context.Store(), kRecordChannel, which, pos);
    m_context.Cmd().SetChannelCompressor(kRecordChannel, v.threshold, v.ratio, v.attackMs,
                                         v.releaseMs);
}

// Wheel turns anywhere over the page move the focused graph or slider by its own steps.
void CDialogRec::wheelEvent(QWheelEvent* event) {
    // Only a focused image slider or EQ panel receives the wheel. Otherwise focus is cleared, and
    // when ForwardWheel declines the event, the base page handles it.
    QWidget* focus = QApplication::focusWidget();
    if (!(qobject_cast<CXBmpSlider*>(focus) || qobject_cast<CEqPanel*>(focus))) focus = nullptr;
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
