/*
 * Drives the page with two microphone sub-pages and one music sub-page: per-socket routing, noise
 * gate and volume, the feedback suppressor, the music level meters, the decoder format, the echo
 * and reverb previews and one shared EQ editor group. The constructor builds the parts, lays them
 * out and ties levelsChanged to a zero-interval single-shot timer that runs FeedMeters. Controls
 * are read back in RefreshFromStore, which calls RefreshSockets, RefreshFbc, ReloadEq and
 * RefreshPreviews against the ParamStore. User moves reach the device only through the On*
 * handlers via Cmd(). The chosen sub-page is also written to MusicPageMemory, so a page built with
 * the same memory opens on it again.
 */
#include "ui/channels/music/music_page.h"

#include "protocol/commands.h"
#include "protocol/device_state.h"
#include "protocol/model_rules.h"
#include "protocol/param_store.h"
#include "protocol/value_convert.h"
#include "ui/channels/music/effect_eq_box.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/controls/peak_meter.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/small_eq_panel.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace fenno {
namespace {

constexpr std::array<BilingualText, kMusicSubPages> kSubPageCaptions{{
    {"话筒通道A", "Mic CH A"},
    {"话筒通道B", "Mic CH B"},
    {"音乐", "Music"},
}};
constexpr std::array<BilingualText, 2> kRouteCaptions{{{"通道A", "CH A"}, {"通道B", "CH B"}}};
constexpr std::array<BilingualText, 2> kMusicMeterCaptions{{{"左", "L"}, {"右", "R"}}};
// %1 takes the socket number counted from 1.
constexpr BilingualText kSocket{"话筒口%1", "Mic %1"};
constexpr BilingualText kGate{"噪声门", "MNG"};
constexpr BilingualText kVolume{"音量", "Vol"};
constexpr BilingualText kLevel{"电平", "level"};
constexpr BilingualText kSocketGroup{"话筒输入", "Mic inputs"};
constexpr BilingualText kFbc{"移频反馈抑制", "MIC FBC"};
constexpr BilingualText kFbcOff{"关闭", "Off"};
constexpr BilingualText kMusicPeak{"音乐电平", "Music Peak"};
constexpr BilingualText kFormat{"解码格式:", "Format:"};
constexpr BilingualText kEchoEq{"回声均衡", "Echo EQ"};
constexpr BilingualText kEchoHint{"点击下面方框进入回声均衡调节界面", "Click to enter echo EQ"};
constexpr BilingualText kReverbEq{"混响均衡", "Reverb EQ"};
constexpr BilingualText kReverbHint{"点击下面方框进入混响均衡调节界面", "Click to enter reverb EQ"};

// Indexed by the low four bits of the status format byte; values 9 to 15 have no entry.
constexpr std::array<std::string_view, 9> kDecoderFormats{
    "STEREO", "AC3", "DTS", "DTS-CD", "E-AC3", "DOLBY-HD", "DTS-HR", "DTS-HD", "LPCM MultiCh"};

const QColor kSelectedRowText(20, 20, 20);
// Band-list row counts per sub-page kind, read by EnsureEqGroup.
constexpr int kMicEqRows = 15, kMusicEqRows = 10;
// Reapplied on every ReloadEq, because the group and its list may have been rebuilt.
constexpr int kTypeColumnWidth = 55;

// Socket sliders and the suppressor's vertical slider.
constexpr SliderArt kSocketSliderArt{399, 320, 369, 325, 3, 3, 3, 2};
constexpr SliderArt kFbcSliderArt{323, 322, 350, 321, 6, 4, 13, 12};
constexpr int kSubPageImage = 413, kSubPageSelectedImage = 395;
constexpr int kSubPageFontPixels = 12;

// Echo units are 2 and 3, reverb units 0 and 1; their EQ blocks follow the unit.
constexpr int kFirstEchoUnit = 2;
// Channel 0 gives echo block 2 and channel 1 gives block 3; ReverbBlock gives 4 and 5.
constexpr int EchoBlock(int channel) {
    return 2 + channel;
}
constexpr int ReverbBlock(int channel) {
    return 4 + channel;
}

QString ValueText(int v) {
    return QString::number(v);
}

// Copies the first kSmallEqBands bands of the block from the store into the preview.
void LoadPreview(CSmallEqPanel* preview, const ParamStore& store, int block) {
    for (int i = 0; i < kSmallEqBands; ++i) {
        const EqRecord r = store.ReadEqBand(block, i);
        preview->SetBand(i, r.type, float(r.freqHz), r.gainDb, r.q);
    }
}

} // namespace

// Any index outside the table gives an empty view.
std::string_view DecoderFormatName(int index) {
    return index >= 0 && index < int(kDecoderFormats.size()) ? kDecoderFormats[size_t(index)]
                                                             : std::string_view{};
}

CDialogMusic::CDialogMusic(PageContext& context, QWidget* parent,
                           std::shared_ptr<MusicPageMemory> memory)
    : CViewPage(parent), m_context(context),
      m_memory(memory ? std::move(memory) : std::make_shared<MusicPageMemory>()),
      m_subPage(std::clamp(m_memory->subPage, 0, kMusicSubPages - 1)),
      m_language(context.Language()) {
    PaintBackground(this);

    // The group must exist before m_eq goes into the layout below. m_pageLayout is still null
    // here, but m_eq is null too, so EnsureEqGroup skips its replace step.
    EnsureEqGroup();

    QWidget* bar = BuildSubPageBar();
    QWidget* sockets = BuildSockets();
    QWidget* fbc = BuildFbc();
    QWidget* musicMeters = BuildMusicMeters();
    QWidget* previews = BuildPreviews();

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(bar, 1);
    top->addWidget(musicMeters);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(6);
    upper->addWidget(sockets, 1);
    upper->addWidget(fbc);
    upper->addWidget(previews);

    m_pageLayout = new QVBoxLayout(this);
    m_pageLayout->setContentsMargins(6, 4, 6, 6);
    m_pageLayout->setSpacing(4);
    m_pageLayout->addLayout(top);
    m_pageLayout->addLayout(upper);
    m_pageLayout->addWidget(m_eq, 1);

    // Status answers come in bursts; the meters take the latest block once per burst.
    m_meterTimer = new QTimer(this);
    m_meterTimer->setSingleShot(true);
    // With a zero interval the timer fires once the current events are handled, so a burst of
    // levelsChanged leads to one FeedMeters.
    m_meterTimer->setInterval(0);
    connect(m_meterTimer, &QTimer::timeout, this, &CDialogMusic::FeedMeters);
    connect(&m_context.Events(), &DeviceSignals::levelsChanged, this, [this] {
        // A pending run is not restarted.
        if (!m_meterTimer->isActive()) m_meterTimer->start();
    });

    ApplyTexts();
    RefreshFromStore();
}

CDialogMusic::~CDialogMusic() = default;

// ---- building ----

// The group's list keeps its row count for life: 15 rows for a microphone, 10 for the music
// channel, so a switch between the two kinds of sub-page builds the group anew.
void CDialogMusic::EnsureEqGroup() {
    const int rows = m_subPage == kSubPageMusic ? kMusicEqRows : kMicEqRows;
    // A group already built for this row count is kept.
    if (m_eq && m_eqRows == rows) return;
    auto* fresh = new CEqEditorGroup(m_context.Cmd(), m_context.Store(),
                                     EqEditorOptions{.listRows = rows}, this);
    // The copied block is held by the context, so a copy made on another page can be pasted here.
    fresh->SetClipboard([this] { return m_context.CopiedEqBlock(); },
                        [this](int block) { m_context.SetCopiedEqBlock(block); });
    fresh->SetFileChooser(
        [this](bool save, const QString& title, const QString& filters, QString* selected) {
            return m_context.ChooseFile(save, title, filters, selected);
        });
    fresh->ApplyLanguage(m_language);
    // The old group leaves the layout before it is deleted; the new widget is shown because a
    // child added to a visible parent starts hidden.
    if (m_eq) {
        m_pageLayout->replaceWidget(m_eq, fresh);
        delete m_eq;
        fresh->show();
    }
    m_eq = fresh;
    m_eqRows = rows;
}

QWidget* CDialogMusic::BuildSubPageBar() {
    auto* bar = new QWidget(this);
    bar->setProperty("captionPassThrough", true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(kSubPageFontPixels);
    for (int n = 0; n < kMusicSubPages; ++n) {
        auto* b = new CGdipButton(kSubPageIds[n], bar);
        b->setImages(kSubPageImage, kSubPageSelectedImage);
        b->setTextColour(Qt::white);
        b->setFont(font);
        b->setMinimumSize(96, 26);
        row->addWidget(b);
        // Each sub-page button selects its own index.
        connect(b, &CGdipButton::clicked, this, [this, n] { SetSubPage(n); });
        m_subButtons[n] = b;
    }
    row->addStretch(1);
    m_formatCaption = MakeCaptionLabel(-1, bar);
    m_format = MakeCaptionLabel(kFormatId, bar);
    // Shows "-" until FeedMeters finds a format index the table knows.
    m_format->setText(QStringLiteral("-"));
    m_format->setMinimumWidth(90);
    row->addWidget(m_formatCaption);
    row->addWidget(m_format);
    return bar;
}

CXBmpSlider* CDialogMusic::MakeSocketSlider(int id, QWidget* parent) {
    auto* s = MakeImageSlider(id, kSocketSliderArt, kPageBackground, parent);
    s->setRange(kLevelSlider.min, kLevelSlider.max);
    s->setMinimumWidth(80);
    return s;
}

CPeakMeterCtrl* CDialogMusic::MakeMeter(int id, QWidget* parent) {
    auto* m = new CPeakMeterCtrl(id, parent);
    m->setChannels(1);
    m->setSegments(kMeterSegments);
    m->setRange(kMeterRange);
    m->setBackground(kPageBackground);
    m->setVertical(false);
    m->setDecayPeriod(kMeterDecayMs);
    m->setMinimumSize(80, 12);
    return m;
}

QWidget* CDialogMusic::BuildSockets() {
    m_socketGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_socketGroup);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    // One grid row per socket: label 0, routes 1 and 2, meter 3, gate 4 to 6, spacer 7, volume 8
    // to 10.
    for (int s = 0; s < kMicSockets; ++s) {
        QWidget* g = m_socketGroup;
        m_socketLabels[s] = MakeCaptionLabel(-1, g);
        // An exclusive group per socket whose button ids are the channel numbers.
        m_routeGroups[s] = new QButtonGroup(g);
        for (int ch = 0; ch < 2; ++ch) {
            auto* r = new QRadioButton(g);
            // Two ids per socket, so socket index 1, channel B gets kRouteFirstId + 3.
            SetControlId(r, kRouteFirstId + 2 * s + ch);
            m_routeGroups[s]->addButton(r, ch);
            m_routes[s][ch] = r;
            // The buttons' own signals: the group's would slip past the blockers of a refresh.
            connect(r, &QRadioButton::toggled, this, [this, s, ch](bool on) {
                // Only the button that turns on acts, so a route change sends once, not once per
                // button.
                if (on) OnRoute(s, ch);
            });
        }
        m_gateCaptions[s] = MakeCaptionLabel(kGateCaptionIds[s], g);
        m_gates[s] = MakeSocketSlider(kGateSliderIds[s], g);
        m_gateValues[s] = MakeValueLabel(kGateValueIds[s], 26, g);
        m_volumeCaptions[s] = MakeCaptionLabel(kVolumeCaptionIds[s], g);
        m_volumes[s] = MakeSocketSlider(kVolumeSliderIds[s], g);
        m_volumeValues[s] = MakeValueLabel(kVolumeValueIds[s], 26, g);
        m_socketMeters[s] = MakeMeter(kSocketMeterIds[s], g);

        int col = 0;
        grid->addWidget(m_socketLabels[s], s, col++);
        grid->addWidget(m_routes[s][0], s, col++);
        grid->addWidget(m_routes[s][1], s, col++);
        grid->addWidget(m_socketMeters[s], s, col++);
        grid->addWidget(m_gateCaptions[s], s, col++);
        grid->addWidget(m_gates[s], s, col++);
        grid->addWidget(m_gateValues[s], s, col++);
        grid->addItem(new QSpacerItem(6, 1), s, col++);
        grid->addWidget(m_volumeCaptions[s], s, col++);
        grid->addWidget(m_volumes[s], s, col++);
        grid->addWidget(m_volumeValues[s], s, col++);

        connect(m_gates[s], &CXBmpSlider::positionChanged, this,
                [this, s](int, int pos) { OnGate(s, pos); });
        connect(m_volumes[s], &CXBmpSlider::positionChanged, this,
                [this, s](int, int pos) { OnVolume(s, pos); });
    }
    // Columns 5 and 9 hold the gate and volume sliders, which take the spare width.
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(9, 1);
    return m_socketGroup;
}

QWidget* CDialogMusic::BuildFbc() {
    m_fbcGroup = MakeCaptionGroup(this);
    auto* column = new QVBoxLayout(m_fbcGroup);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    m_fbcCaption = MakeCaptionLabel(-1, m_fbcGroup);
    m_fbcCaption->setAlignment(Qt::AlignCenter);
    m_fbc = MakeImageSlider(kFbcSliderId, kFbcSliderArt, kPageBackground, m_fbcGroup);
    // The suppressor slider is vertical.
    m_fbc->setOrientation(true);
    m_fbc->setRange(kFbcMin, kFbcMax);
    m_fbc->setMinimumHeight(80);
    m_fbcValue = MakeValueLabel(kFbcValueId, 26, m_fbcGroup);
    m_fbcValue->setAlignment(Qt::AlignCenter);
    column->addWidget(m_fbcCaption);
    column->addWidget(m_fbc, 1, Qt::AlignHCenter);
    column->addWidget(m_fbcValue);
    connect(m_fbc, &CXBmpSlider::positionChanged, this, [this](int, int pos) { OnFbc(pos); });
    return m_fbcGroup;
}

QWidget* CDialogMusic::BuildMusicMeters() {
    m_musicMeterGroup = MakeCaptionGroup(this);
    auto* row = new QHBoxLayout(m_musicMeterGroup);
    row->setContentsMargins(6, 0, 6, 2);
    row->setSpacing(4);
    for (int i = 0; i < 2; ++i) {
        m_musicMeterCaptions[i] = MakeCaptionLabel(-1, m_musicMeterGroup);
        m_musicMeters[i] = MakeMeter(kMusicMeterIds[i], m_musicMeterGroup);
        row->addWidget(m_musicMeterCaptions[i]);
        row->addWidget(m_musicMeters[i]);
    }
    return m_musicMeterGroup;
}

QWidget* CDialogMusic::BuildPreviews() {
    auto* box = new QWidget(this);
    box->setProperty("captionPassThrough", true);
    auto* column = new QHBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_echoBox = new CEffectEqBox(kEchoBoxId, box);
    m_reverbBox = new CEffectEqBox(kReverbBoxId, box);
    column->addWidget(m_echoBox);
    column->addWidget(m_reverbBox);
    // Each box opens the unit whose EQ it draws, for the channel shown.
    connect(m_echoBox, &CEffectEqBox::clicked, this,
            [this] { OpenEffectUnit(kFirstEchoUnit + MicChannel()); });
    connect(m_reverbBox, &CEffectEqBox::clicked, this, [this] { OpenEffectUnit(MicChannel()); });
    return box;
}

// ---- language ----

void CDialogMusic::ApplyLanguage(int language) {
    // Any value other than 1 means language 0.
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

void CDialogMusic::ApplyTexts() {
    const int lang = m_language;
    for (int n = 0; n < kMusicSubPages; ++n)
        m_subButtons[n]->setText(kSubPageCaptions[n].Text(lang));
    m_formatCaption->setText(kFormat.Text(lang));
    m_socketGroup->setTitle(kSocketGroup.Text(lang));
    for (int s = 0; s < kMicSockets; ++s) {
        m_socketLabels[s]->setText(kSocket.Text(lang).arg(s + 1));
        for (int ch = 0; ch < 2; ++ch)
            m_routes[s][ch]->setText(kRouteCaptions[ch].Text(lang));
        m_gateCaptions[s]->setText(kGate.Text(lang));
        m_volumeCaptions[s]->setText(kVolume.Text(lang));
    }
    m_fbcCaption->setText(kFbc.Text(lang));
    // Captions keep their whole text whatever font the platform falls back to.
    for (int s = 0; s < kMicSockets; ++s)
        for (QLabel* l : {m_socketLabels[s], m_gateCaptions[s], m_volumeCaptions[s]})
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 4);
    m_musicMeterGroup->setTitle(kMusicPeak.Text(lang));
    for (int i = 0; i < 2; ++i)
        m_musicMeterCaptions[i]->setText(kMusicMeterCaptions[i].Text(lang));
    m_echoBox->SetCaption(kEchoEq.Text(lang), kEchoHint.Text(lang));
    m_reverbBox->SetCaption(kReverbEq.Text(lang), kReverbHint.Text(lang));

    // The language table has the last word on every caption it knows.
    m_context.ApplyCaptions(this, kMusicPage);

    // Names for assistive tools follow the captions shown; a socket's controls also say which
    // socket they belong to.
    for (int s = 0; s < kMicSockets; ++s) {
        // Read after ApplyCaptions, so the names include any caption the language table replaced.
        const QString socket = m_socketLabels[s]->text() + QLatin1Char(' ');
        for (int ch = 0; ch < 2; ++ch)
            m_routes[s][ch]->setAccessibleName(socket + m_routes[s][ch]->text());
        m_gates[s]->setAccessibleName(socket + m_gateCaptions[s]->text());
        m_volumes[s]->setAccessibleName(socket + m_volumeCaptions[s]->text());
        m_socketMeters[s]->setAccessibleName(socket + kLevel.Text(lang));
    }
    for (int i = 0; i < 2; ++i)
        m_musicMeters[i]->setAccessibleName(m_musicMeterGroup->title() + QLatin1Char(' ') +
                                            m_musicMeterCaptions[i]->text());
    m_fbc->setAccessibleName(m_fbcCaption->text());
    m_format->setAccessibleName(m_formatCaption->text());
    m_eq->ApplyLanguage(lang);
}

// ---- refresh ----

double CDialogMusic::Host(ParamAddress a) const {
    return m_context.Store().Host(a.module, a.index);
}

void CDialogMusic::RefreshFromStore() {
    const bool mic = m_subPage != kSubPageMusic;

    // Routing, then which sockets this model has.
    for (int s = 0; s < kMicSockets; ++s) {
        const MicSocketAddresses a = MicSocketParams(s + 1);
        // Channel A is chosen when its send is non-zero, otherwise B. The blocker covers only the
        // button being checked, so no OnRoute runs, and the other button's toggled(false) is
        // dropped by the on check.
        const int ch = Host(a.toChannelA) != 0 ? 0 : 1;
        const QSignalBlocker quiet(m_routes[s][ch]);
        m_routes[s][ch]->setChecked(true);
    }
    // Sockets from the third on are shown only on models HasThirdMic accepts.
    const bool extraSockets = HasThirdMic(m_context.State().Info().Model());
    for (int s = 2; s < kMicSockets; ++s) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 m_socketLabels[s], m_routes[s][0], m_routes[s][1], m_socketMeters[s],
                 m_gateCaptions[s], m_gates[s], m_gateValues[s], m_volumeCaptions[s], m_volumes[s],
                 m_volumeValues[s]})
            w->setVisible(extraSockets);
    }

    for (int n = 0; n < kMusicSubPages; ++n)
        m_subButtons[n]->setSelected(n == m_subPage);
    // The previews can be clicked only on the microphone sub-pages.
    m_echoBox->setEnabled(mic);
    m_reverbBox->setEnabled(mic);

    RefreshSockets();
    RefreshFbc();
    ReloadEq();
    RefreshPreviews();
}

void CDialogMusic::RefreshSockets() {
    for (int s = 0; s < kMicSockets; ++s) {
        const MicSocketAddresses a = MicSocketParams(s + 1);
        m_gates[s]->setPos(ToSlider(Host(a.noiseGate), kLevelSlider));
        // The label reads the slider back, so it shows the position ToSlider gave, not the raw
        // host value.
        m_gateValues[s]->setText(ValueText(m_gates[s]->getPos()));
        m_volumes[s]->setPos(ToSlider(Host(a.volume), kLevelSlider));
        m_volumeValues[s]->setText(ValueText(m_volumes[s]->getPos()));
    }
}

void CDialogMusic::RefreshFbc() {
    const bool mic = m_subPage != kSubPageMusic;
    // The suppressor is hidden on the music sub-page, and nothing more is done there.
    m_fbcGroup->setVisible(mic);
    if (!mic) return;
    // The kept value may be anything a mode file or the device decoded: show it in range, and
    // send nothing until the user moves the slider.
    const int v =
        SafeSliderPosition(m_context.Store().fbcRate[size_t(MicChannel())], 1, kFbcMin, kFbcMax);
    m_fbc->setPos(v);
    // The minimum reads as Off, and any other position as a frequency.
    m_fbcValue->setText(v == kFbcMin ? kFbcOff.Text(m_language)
                                     : QString::fromStdString(FormatHz(v)));
}

void CDialogMusic::ReloadEq() {
    const MusicSubPageSpec& spec = kMusicSubPageSpecs[size_t(m_subPage)];
    // Rebuilds the group when the sub-page kind changed, before the width, block and palette go on
    // it.
    EnsureEqGroup();
    m_eq->List()->setColumnWidth(CBandList::kColType, kTypeColumnWidth);
    m_eq->SetBlock(spec.eqBlock);
    m_eq->SetBypassShown(EqBypass());
    QPalette pal = m_eq->List()->palette();
    // Both active and inactive groups get the colours, so the selected row looks the same when the
    // list loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor::fromRgb(spec.listColour));
        pal.setColor(g, QPalette::HighlightedText, kSelectedRowText);
    }
    m_eq->List()->setPalette(pal);
}

void CDialogMusic::RefreshPreviews() {
    const int ch = MicChannel();
    // Both previews use the sub-page's curve colour.
    const QColor colour = QColor::fromRgb(kMusicSubPageSpecs[size_t(m_subPage)].curveColour);
    CSmallEqPanel* echo = m_echoBox->Preview();
    CSmallEqPanel* reverb = m_reverbBox->Preview();
    echo->SetCurveColour(colour);
    reverb->SetCurveColour(colour);
    LoadPreview(echo, m_context.Store(), EchoBlock(ch));
    LoadPreview(reverb, m_context.Store(), ReverbBlock(ch));
    // Each preview shows its own unit's bypass, not the page EQ's.
    echo->SetBypassShown(Host(EchoParams(ch).eqBypass) != 0);
    reverb->SetBypassShown(Host(ReverbParams(ch).eqBypass) != 0);
}

void CDialogMusic::SetSubPage(int n) {
    // Out-of-range indices are ignored, and the memory is written before the refresh.
    if (n < 0 || n >= kMusicSubPages) return;
    m_subPage = n;
    m_memory->subPage = n;
    RefreshFromStore();
}

// ---- meters ----

void CDialogMusic::FeedMeters() {
    ++m_meterFeeds;
    const std::array<uint8_t, kStatusBlockSize> status = m_context.State().Status();
    for (int s = 0; s < kMicSockets; ++s) {
        // Status bytes 0 to kMicSockets-1 feed the socket meters, and bytes 4 and 5 feed the left
        // and right music meters.
        const int v = status[size_t(s)];
        m_socketMeters[s]->setData({&v, 1});
    }
    for (int i = 0; i < 2; ++i) {
        const int v = status[size_t(4 + i)];
        m_musicMeters[i]->setData({&v, 1});
    }
    // An index the table lacks leaves the last name shown.
    const std::string_view name = DecoderFormatName(status[kStatusPitchFormat] & 0x0F);
    if (!name.empty()) m_format->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

// ---- EQ commands from the main window ----

bool CDialogMusic::EqBypass() const {
    return Host(kMusicSubPageSpecs[size_t(m_subPage)].eqBypass) != 0;
}

void CDialogMusic::ToggleEqBypass() {
    const ParamAddress a = kMusicSubPageSpecs[size_t(m_subPage)].eqBypass;
    // Sends the opposite of what the store holds now.
    m_context.Cmd().SetParam(a.module, a.index, EqBypass() ? 0 : 1);
    // The store is read again here rather than the new value being assumed.
    m_eq->SetBypassShown(EqBypass());
}

void CDialogMusic::ResetEq() {
    // The band selection is cleared before the reset, and the list is reloaded after it.
    m_eq->SelectBand(-1);
    m_context.Cmd().ResetEqBlock(kMusicSubPageSpecs[size_t(m_subPage)].eqBlock);
    m_eq->Reload();
}

// ---- handlers ----

void CDialogMusic::OnRoute(int socket, int channel) {
    const MicSocketAddresses a = MicSocketParams(socket + 1);
    // Channel A's row first, then B's, whichever was chosen: the device expects this order.
    m_context.Cmd().SetParam(a.toChannelA.module, a.toChannelA.index, channel == 0 ? 100 : 0);
    m_context.Cmd().SetParam(a.toChannelB.module, a.toChannelB.index, channel == 0 ? 0 : 100);
}

void CDialogMusic::OnGate(int socket, int pos) {
    m_gateValues[socket]->setText(ValueText(pos));
    const ParamAddress a = MicSocketParams(socket + 1).noiseGate;
    m_context.Cmd().SetParam(a.module, a.index, pos);
}

void CDialogMusic::OnVolume(int socket, int pos) {
    m_volumeValues[socket]->setText(ValueText(pos));
    const ParamAddress a = MicSocketParams(socket + 1).volume;
    m_context.Cmd().SetParam(a.module, a.index, pos);
}

void CDialogMusic::OnFbc(int pos) {
    // Ignored on the music sub-page, which has no suppressor.
    if (m_subPage == kSubPageMusic) return;
    m_fbcValue->setText(pos == kFbcMin ? kFbcOff.Text(m_language)
                                       : QString::fromStdString(FormatHz(pos)));
    m_context.Cmd().SetMicFbc(MicChannel(), pos);
}

void CDialogMusic::OpenEffectUnit(int unit) {
    // The effects page is made by the shell and receives the unit when it is made.
    m_context.OpenPage(kEfxPage, unit);
}

// Wheel turns anywhere over the page move the focused graph or slider by its own steps.
void CDialogMusic::wheelEvent(QWheelEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // Only a focused image slider or EQ panel receives the turn; any other focus is passed on as
    // null.
    if (!(qobject_cast<CXBmpSlider*>(focus) || qobject_cast<CEqPanel*>(focus))) focus = nullptr;
    // When ForwardWheel does not take the event, the base class handles it.
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
