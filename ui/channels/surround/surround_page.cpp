/*
 * Builds the surround page from four parts: per-channel volume sliders with exclusive locate
 * boxes, room size fields with spinners, listener and source position fields with spinners, and a
 * room panel for dragging points. RefreshFromStore and RefreshRoomAndPoints copy the ParamStore
 * into the widgets while holding back their signals, and user actions write through the context's
 * command object. A position change writes the whole surround layout, with the room size taken
 * from the room spinners. It then sends the distance level of each source it affects. Position
 * spinners count tenths of a metre while their fields show metres, and a timer throttles drag
 * moves.
 */
#include "ui/channels/surround/surround_page.h"

#include "protocol/channel_logic.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/page_bar_links.h"
#include "ui/channels/surround/spin_button.h"
#include "ui/channels/surround/surround_room_panel.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace fenno {
namespace {

// Captions in both languages; ApplyTexts picks one of each for the page language.
constexpr BilingualText kTitle{"声场定位", "Location"};
constexpr BilingualText kVolumeGroup{"环绕音量", "Surround volume"};
constexpr BilingualText kLocate{"定位", "Locate"};
constexpr BilingualText kRoomSize{"房间大小", "Room size"};
constexpr std::array<BilingualText, 2> kRoomAxis{{{"宽(m)", "Width(m)"}, {"长(m)", "Length(m)"}}};
constexpr BilingualText kUnit{"长度单位:米(m)", "Unit:m"};
constexpr BilingualText kModify{"立即修改", "Modify"};
constexpr BilingualText kListener{"听众位置", "Audience source"};
constexpr BilingualText kSources{"声源的位置", "Sound source"};
constexpr BilingualText kCenter{"居中", "Center"};
constexpr BilingualText kReset{"复位", "Reset"};
constexpr BilingualText kRoom{"房间", "Room"};
constexpr BilingualText kVolume{"音量", "volume"};

constexpr int kCommandImage = 413;
// Slider positions run 0..500. Stored values are mapped in with ToSlider, and a moved slider sends
// its raw position.
constexpr SliderRange kSurroundVolumeSlider{0, 500, 1};

// Channels are counted from 0 but shown from 1, so channel 0 in language 1 reads "CH 1".
QString ChannelName(int ch, int language) {
    return (language == 1 ? QStringLiteral("CH %1") : QStringLiteral("通道%1")).arg(ch + 1);
}

QString SourceCaption(int source, int language) {
    // Sources are numbered 1..8, and the table starts at source 1.
    const SurroundSource& s = kSurroundSourceTable[size_t(source - 1)];
    return QString::fromUtf8(language == 1 ? s.captionEn : s.captionZh);
}

QString RoomText(int metres) {
    return QStringLiteral("%1m").arg(metres);
}

int Tenths(double metres) {
    // Converts metres to spinner tenths, truncated towards zero: 1.26 gives 12 and -0.35 gives -3.
    // The clamp keeps the int conversion in range.
    return int(std::clamp(std::trunc(metres * 10), -1e6, 1e6));
}

RoomPoint PointOf(const SurroundLayout& layout, int row) {
    // Row 0 is the listener and rows 1..8 are the sources.
    const auto& p = layout.pos[size_t(row)];
    return {p[0], p[1]};
}

QLineEdit* MakeField(int id, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    SetControlId(field, id);
    field->setMaximumWidth(64);
    field->setMinimumWidth(52);
    return field;
}

} // namespace

CSSVCDlg::CSSVCDlg(PageContext& context, QWidget* parent)
    : CViewPage(parent), m_context(context), m_language(context.Language() == 1 ? 1 : 0) {
    PaintBackground(this);

    m_bar = new COutputPageBar(kSurroundPage, this);
    OpenPagesFromBar(m_bar, m_context, this);

    m_title = MakePageTitle(this);

    m_panel = new CSSVolumePanel(this);
    SetControlId(m_panel, kPanelId);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A pick only shows the point's coordinates in its fields; the pick itself writes nothing.
    connect(m_panel, &CSSVolumePanel::pointPicked, this, [this](int index, double x, double y) {
        ShowPoint(index, {x, y}, true);
    });
    connect(m_panel, &CSSVolumePanel::pointMoved, this, &CSSVCDlg::OnDragMoved);
    connect(m_panel, &CSSVolumePanel::dragFinished, this, &CSSVCDlg::OnDragFinished);
    m_dragTimer = new QTimer(this);
    // The timer fires once, to send the last move that the drag throttle held back.
    m_dragTimer->setSingleShot(true);
    connect(m_dragTimer, &QTimer::timeout, this, &CSSVCDlg::SendPendingDrag);

    m_reset = MakeCommandButton(kResetId, this);
    connect(m_reset, &CGdipButton::clicked, this, &CSSVCDlg::OnReset);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(BuildRoom());
    right->addWidget(BuildPositions(), 1);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(m_reset);
    right->addLayout(resetRow);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    body->addWidget(BuildVolumes());
    body->addWidget(m_panel, 1);
    body->addLayout(right);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addWidget(m_bar, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 4, 6, 6);
    page->setSpacing(4);
    page->addLayout(top);
    page->addLayout(body, 1);

    for (CSpinButton* s : m_roomSpins)
        s->setRange(RoomGeometry::kMinRoom, RoomGeometry::kMaxRoom);
    // ApplyTexts and RefreshFromStore write into every widget built above, so they must come last.
    ApplyTexts();
    RefreshFromStore();
}

CSSVCDlg::~CSSVCDlg() = default;

CGdipButton* CSSVCDlg::MakeCommandButton(int id, QWidget* parent) {
    auto* b = new CGdipButton(id, parent);
    b->setImages(kCommandImage);
    b->setTextColour(Qt::white);
    QFont f(QStringLiteral("SimSun"));
    f.setPixelSize(12);
    b->setFont(f);
    b->setMinimumSize(72, 24);
    return b;
}

QWidget* CSSVCDlg::BuildVolumes() {
    m_volumeGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_volumeGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    for (int k = 0; k < kOutputChannels; ++k) {
        m_locate[size_t(k)] = new QCheckBox(m_volumeGroup);
        SetControlId(m_locate[size_t(k)], kLocateIds[size_t(k)]);
        m_roleLabels[size_t(k)] = new QLabel(m_volumeGroup);
        SetControlId(m_roleLabels[size_t(k)], kFirstRoleLabelId + k);
        m_roleLabels[size_t(k)]->setMinimumWidth(56);
        auto* s = MakeImageSlider(kFirstVolumeSliderId + k, kNarrowSliderArt, kPageBackground,
                                  m_volumeGroup);
        s->setRange(kSurroundVolumeSlider.min, kSurroundVolumeSlider.max);
        s->setMinimumWidth(110);
        m_volumes[size_t(k)] = s;
        m_volumeValues[size_t(k)] = new QLabel(m_volumeGroup);
        SetControlId(m_volumeValues[size_t(k)], kFirstVolumeValueId + k);
        m_volumeValues[size_t(k)]->setMinimumWidth(40);
        m_volumeValues[size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_locate[size_t(k)], k, 0);
        grid->addWidget(m_roleLabels[size_t(k)], k, 1);
        grid->addWidget(s, k, 2);
        grid->addWidget(m_volumeValues[size_t(k)], k, 3);
        // toggled, not clicked: assistive tools toggle without a click.
        connect(m_locate[size_t(k)], &QCheckBox::toggled, this,
                [this, k](bool on) { OnLocate(k, on); });
        // The slider's second argument is the position passed on to OnVolume.
        connect(s, &CXBmpSlider::positionChanged, this,
                [this, k](int, int pos) { OnVolume(k, pos); });
    }
    grid->setColumnStretch(2, 1);
    // The stretch row below the eight channels keeps them packed at the top.
    grid->setRowStretch(kOutputChannels, 1);
    return m_volumeGroup;
}

QWidget* CSSVCDlg::BuildRoom() {
    m_roomGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_roomGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    constexpr std::array<int, 2> kFieldIds{kWidthFieldId, kLengthFieldId};
    constexpr std::array<int, 2> kSpinIds{kWidthSpinId, kLengthSpinId};
    // Each axis gets a caption, a field and a spinner. The spinner writes through OnRoomSpin,
    // while typed text is applied only by Modify.
    for (int axis = 0; axis < 2; ++axis) {
        m_roomCaptions[size_t(axis)] = new QLabel(m_roomGroup);
        m_roomFields[size_t(axis)] = MakeField(kFieldIds[size_t(axis)], m_roomGroup);
        m_roomSpins[size_t(axis)] = new CSpinButton(kSpinIds[size_t(axis)], m_roomGroup);
        m_roomCaptions[size_t(axis)]->setBuddy(m_roomFields[size_t(axis)]);
        grid->addWidget(m_roomCaptions[size_t(axis)], axis, 0);
        grid->addWidget(m_roomFields[size_t(axis)], axis, 1);
        grid->addWidget(m_roomSpins[size_t(axis)], axis, 2);
        connect(m_roomSpins[size_t(axis)], &CSpinButton::stepped, this,
                [this, axis](int value) { OnRoomSpin(axis, value); });
    }
    m_unitNote = new QLabel(m_roomGroup);
    m_modify = MakeCommandButton(kModifyId, m_roomGroup);
    connect(m_modify, &CGdipButton::clicked, this, &CSSVCDlg::OnModify);
    grid->addWidget(m_unitNote, 2, 0, 1, 2);
    // Modify spans both axis rows in the fourth column.
    grid->addWidget(m_modify, 0, 3, 2, 1);
    grid->setColumnStretch(4, 1);
    return m_roomGroup;
}

QWidget* CSSVCDlg::BuildPositions() {
    m_positionGroup = MakeCaptionGroup(this);
    auto* grid = new QGridLayout(m_positionGroup);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("X"), m_positionGroup), 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Y"), m_positionGroup), 0, 3, 1, 2, Qt::AlignCenter);
    m_listenerCaption = new QLabel(m_positionGroup);
    m_sourcesCaption = new QLabel(m_positionGroup);
    m_center = MakeCommandButton(kCenterId, m_positionGroup);
    connect(m_center, &CGdipButton::clicked, this, &CSSVCDlg::OnCenter);

    for (int row = 0; row < kSurroundPoints; ++row) {
        // Source n uses kFirstSourceFieldId + 2(n−1) for X and the next id for Y, so source 3 gets
        // +4 and +5.
        const std::array<int, 2> fieldIds =
            row == 0 ? std::array<int, 2>{kListenerXFieldId, kListenerYFieldId}
                     : std::array<int, 2>{kFirstSourceFieldId + 2 * (row - 1),
                                          kFirstSourceFieldId + 2 * (row - 1) + 1};
        const std::array<int, 2> spinIds =
            row == 0 ? std::array<int, 2>{kListenerXSpinId, kListenerYSpinId}
                     : std::array<int, 2>{kFirstSourceSpinId + 2 * (row - 1),
                                          kFirstSourceSpinId + 2 * (row - 1) + 1};
        // The listener row, then a heading, then one row per source.
        const int gridRow = row == 0 ? 1 : row + 2;
        if (row == 0) {
            grid->addWidget(m_listenerCaption, gridRow, 0);
        } else {
            m_sourceCaptions[size_t(row - 1)] = new QLabel(m_positionGroup);
            grid->addWidget(m_sourceCaptions[size_t(row - 1)], gridRow, 0);
        }
        for (int axis = 0; axis < 2; ++axis) {
            QLineEdit* field = MakeField(fieldIds[size_t(axis)], m_positionGroup);
            CSpinButton* spin = new CSpinButton(spinIds[size_t(axis)], m_positionGroup);
            m_fields[size_t(row)][size_t(axis)] = field;
            m_spins[size_t(row)][size_t(axis)] = spin;
            grid->addWidget(field, gridRow, 1 + 2 * axis);
            grid->addWidget(spin, gridRow, 2 + 2 * axis);
            // Enter applies both coordinates of the row and also resets the row's spinners from
            // the result.
            connect(field, &QLineEdit::returnPressed, this, [this, row] { ApplyRow(row, true); });
            connect(spin, &CSpinButton::stepped, this,
                    [this, row, axis](int value) { OnPositionSpin(row, axis, value); });
        }
    }
    // Center sits on the listener's row.
    grid->addWidget(m_center, 1, 5);
    grid->addWidget(m_sourcesCaption, 2, 0, 1, 5);
    // The stretch goes below grid row 10, the last source row.
    grid->setRowStretch(kSurroundPoints + 2, 1);
    return m_positionGroup;
}

// ---- language ----

void CSSVCDlg::ApplyLanguage(int language) {
    // The language is normalised as in the constructor, then every text and value is redrawn in
    // the new language.
    m_language = language == 1 ? 1 : 0;
    ApplyTexts();
    RefreshFromStore();
}

void CSSVCDlg::ApplyTexts() {
    const int lang = m_language;
    m_title->setText(kTitle.Text(lang));
    m_volumeGroup->setTitle(kVolumeGroup.Text(lang));
    m_roomGroup->setTitle(kRoomSize.Text(lang));
    m_positionGroup->setTitle(QString());
    for (QCheckBox* box : m_locate)
        box->setText(kLocate.Text(lang));
    for (int axis = 0; axis < 2; ++axis)
        m_roomCaptions[size_t(axis)]->setText(kRoomAxis[size_t(axis)].Text(lang));
    m_unitNote->setText(kUnit.Text(lang));
    m_modify->setText(kModify.Text(lang));
    m_listenerCaption->setText(kListener.Text(lang));
    m_sourcesCaption->setText(kSources.Text(lang));
    for (int s = 1; s <= kSurroundSources; ++s)
        m_sourceCaptions[size_t(s - 1)]->setText(SourceCaption(s, lang));
    m_center->setText(kCenter.Text(lang));
    m_reset->setText(kReset.Text(lang));

    // This runs after the texts above and before the accessible names below, which are read back
    // from the widgets' current texts.
    m_context.ApplyCaptions(this, kSurroundPage);

    for (int k = 0; k < kOutputChannels; ++k) {
        const QString channel = ChannelName(k, lang);
        m_locate[size_t(k)]->setAccessibleName(channel + QLatin1Char(' ') +
                                               m_locate[size_t(k)]->text());
        m_volumes[size_t(k)]->setAccessibleName(channel + QLatin1Char(' ') + kVolume.Text(lang));
    }
    for (int axis = 0; axis < 2; ++axis) {
        const QString name = m_roomCaptions[size_t(axis)]->text();
        m_roomFields[size_t(axis)]->setAccessibleName(name);
        m_roomSpins[size_t(axis)]->setAccessibleNames(name);
    }
    for (int row = 0; row < kSurroundPoints; ++row) {
        // Source rows are named from the table rather than from their labels.
        const QString base = row == 0 ? m_listenerCaption->text() : SourceCaption(row, lang);
        for (int axis = 0; axis < 2; ++axis) {
            // Each coordinate is named after its row plus " X" or " Y", and its arrows add " +"
            // and " -" to that name.
            const QString name = base + (axis == 0 ? QStringLiteral(" X") : QStringLiteral(" Y"));
            m_fields[size_t(row)][size_t(axis)]->setAccessibleName(name);
            m_spins[size_t(row)][size_t(axis)]->setAccessibleNames(name);
        }
    }
    for (CGdipButton* b : {m_modify, m_center, m_reset})
        b->setAccessibleName(b->text());
    m_panel->setAccessibleName(kRoom.Text(lang));
    m_bar->ApplyLanguage(lang);
}

// ---- refresh ----

void CSSVCDlg::RefreshFromStore() {
    const ParamStore& store = m_context.Store();
    // Locate boxes change only while connected; otherwise they keep their state.
    if (m_context.IsConnected()) {
        // The stored locate value is a role. The box of the first channel with that role is
        // checked, and if no channel has it, all boxes are cleared.
        const int located = store.eq[size_t(kSurroundConfigOffset)];
        const int ch = FirstChannelWithRole(store, located);
        for (int k = 0; k < kOutputChannels; ++k) {
            // Signals are blocked so that restoring a box does not run OnLocate and send the value
            // back.
            const QSignalBlocker quiet(m_locate[size_t(k)]);
            m_locate[size_t(k)]->setChecked(k == ch);
        }
    }
    for (int k = 0; k < kOutputChannels; ++k) {
        const ParamAddress a = OutputChannelParams(k).surroundVolume;
        m_volumes[size_t(k)]->setPos(
            ToSlider(store.Host(a.module, a.index), kSurroundVolumeSlider));
        // The percentage is read from the slider after setPos, so it shows the position the slider
        // accepted.
        m_volumeValues[size_t(k)]->setText(
            QString::fromStdString(FormatPercent(m_volumes[size_t(k)]->getPos())));
        const std::string_view role = RoleName(ChannelRole(store, k), m_language);
        m_roleLabels[size_t(k)]->setText(
            QStringLiteral("(%1)").arg(QString::fromUtf8(role.data(), qsizetype(role.size()))));
    }
    RefreshRoomAndPoints();
}

void CSSVCDlg::RefreshRoomAndPoints() {
    const SurroundLayout& layout = m_context.Store().surround;
    // Sizes are clamped into 1..10 before they reach the spinners and the panel.
    const RoomSize room = ClampedRoom(layout);
    for (int axis = 0; axis < 2; ++axis)
        m_roomSpins[size_t(axis)]->setValue(axis == 0 ? room.width : room.length);
    ShowRoom(room);
    for (int row = 0; row < kSurroundPoints; ++row) {
        const RoomPoint p = PointOf(layout, row);
        m_panel->setPoint(row, p);
        // Spinners are updated too, so stored positions and spinner tenths agree after a refresh.
        ShowPoint(row, p, true);
    }
}

// Room texts, the panel's room and the ranges of the position spinners.
void CSSVCDlg::ShowRoom(RoomSize room) {
    m_roomFields[0]->setText(RoomText(room.width));
    m_roomFields[1]->setText(RoomText(room.length));
    m_panel->setRoomSize(room.width, room.length);
    for (int row = 0; row < kSurroundPoints; ++row) {
        // Position spinners count tenths, so ±5·W tenths is ±W/2 metres; a 4 m room gives −20..20.
        // A smaller range also pulls each spinner value inside it without a signal.
        m_spins[size_t(row)][0]->setRange(-5 * room.width, 5 * room.width);
        m_spins[size_t(row)][1]->setRange(-5 * room.length, 5 * room.length);
    }
}

void CSSVCDlg::ShowPoint(int row, RoomPoint p, bool spinners) {
    // Rows outside 0..8 are ignored.
    if (row < 0 || row >= kSurroundPoints) return;
    m_fields[size_t(row)][0]->setText(FormatMetres(p.x));
    m_fields[size_t(row)][1]->setText(FormatMetres(p.y));
    // Callers that came from a spinner pass false, so the spinner they stepped is left as it is.
    if (spinners) {
        m_spins[size_t(row)][0]->setValue(Tenths(p.x));
        m_spins[size_t(row)][1]->setValue(Tenths(p.y));
    }
}

RoomSize CSSVCDlg::RoomFromSpinners() const {
    // Returns the room as shown on the spinners, not as stored. Positions are clamped to it, and
    // commits carry it.
    return {m_roomSpins[0]->value(), m_roomSpins[1]->value()};
}

// ---- writing ----

void CSSVCDlg::CommitLayout(const SurroundLayout& layout) {
    m_context.Cmd().SetSurroundLayout(layout);
}

void CSSVCDlg::CommitPoint(int row, RoomPoint p) {
    // The whole layout is written: the stored one, with the spinner room size and this one point
    // replaced.
    SurroundLayout layout = m_context.Store().surround;
    const RoomSize room = RoomFromSpinners();
    layout.width = room.width;
    layout.length = room.length;
    layout.pos[size_t(row)] = {float(p.x), float(p.y)};
    CommitLayout(layout);
    // A listener move changes every distance, so all eight levels are sent; a source move changes
    // only its own. SendLevel reads both positions from the store rather than from p.
    if (row == 0) {
        for (int s = 1; s <= kSurroundSources; ++s)
            SendLevel(s);
    } else {
        SendLevel(row);
    }
}

void CSSVCDlg::SendLevel(int source) {
    const ParamStore& store = m_context.Store();
    const int ch = FirstChannelWithRole(store, kSurroundSourceTable[size_t(source - 1)].role);
    // A source whose role no channel has gets no level.
    if (ch < 0) return;
    // For example, a listener at the origin and a source at (0, 2) are 2 m apart, which gives −3.
    const float level = DistanceLevel(PointOf(store.surround, 0), PointOf(store.surround, source));
    m_context.Cmd().SetSurroundLevel(ch, level);
}

// ---- handlers ----

void CSSVCDlg::OnVolume(int ch, int pos) {
    // The label follows at once, and the raw slider position is written as the parameter value.
    m_volumeValues[size_t(ch)]->setText(QString::fromStdString(FormatPercent(pos)));
    const ParamAddress a = OutputChannelParams(ch).surroundVolume;
    m_context.Cmd().SetParam(a.module, a.index, pos);
}

void CSSVCDlg::OnLocate(int ch, bool on) {
    const int role = ChannelRole(m_context.Store(), ch);
    // Unticking, or ticking a channel with no role, sends kLocateNone; otherwise the channel's
    // role is sent.
    const int value = on && role != kNoRole ? role : kLocateNone;
    m_context.Cmd().SetSurroundConfig(uint8_t(value));
    // The boxes act as a single choice: after a tick only ch is checked, and after an untick none
    // is. The blockers keep this from re-entering OnLocate.
    for (int k = 0; k < kOutputChannels; ++k) {
        const QSignalBlocker quiet(m_locate[size_t(k)]);
        m_locate[size_t(k)]->setChecked(on && k == ch);
    }
}

void CSSVCDlg::OnModify() {
    ApplyRoom(true);
}

void CSSVCDlg::OnRoomSpin(int axis, int value) {
    // The field is rewritten first because ApplyRoom reads the room from the fields; stepping the
    // width to 6 makes it "6m".
    m_roomFields[size_t(axis)]->setText(RoomText(value));
    ApplyRoom(false);
}

void CSSVCDlg::ApplyRoom(bool setSpinners) {
    // Typed text that is no number reads as 0 and so becomes the smallest room.
    const RoomSize room{ClampRoomSize(ParseLeadingNumber(m_roomFields[0]->text().toStdString())),
                        ClampRoomSize(ParseLeadingNumber(m_roomFields[1]->text().toStdString()))};
    // From Modify the spinners take the typed size; from a spinner they already hold it.
    if (setSpinners) {
        m_roomSpins[0]->setValue(room.width);
        m_roomSpins[1]->setValue(room.length);
    }
    // ShowRoom also rewrites the fields with the clamped size, so typed "12" shows as "10m". It
    // also narrows the position spinners.
    ShowRoom(room);
    SurroundLayout layout = m_context.Store().surround;
    layout.width = room.width;
    layout.length = room.length;
    // Only the size changes in the written layout; stored positions keep their coordinates.
    CommitLayout(layout);
}

void CSSVCDlg::OnPositionSpin(int row, int axis, int value) {
    QLineEdit* field = m_fields[size_t(row)][size_t(axis)];
    // Tenths are turned back into metres, so 15 shows as "+1.5m".
    field->setText(FormatMetres(value / 10.0));
    field->setFocus();
    // Passing false leaves the spinners alone, since they already hold the value.
    ApplyRow(row, false);
}

void CSSVCDlg::ApplyRow(int row, bool byEnter) {
    if (row < 0 || row >= kSurroundPoints) {
        qDebug("HandleEditChangeEvent Index=-1");
        return;
    }
    const RoomPoint typed{ParseLeadingNumber(m_fields[size_t(row)][0]->text().toStdString()),
                          ParseLeadingNumber(m_fields[size_t(row)][1]->text().toStdString())};
    // Typed values are kept inside the room on the spinners, so in a 4 m wide room "+3.0m" becomes
    // +2.0.
    const RoomPoint p = ClampToRoom(typed, RoomFromSpinners());
    // Fields are rewritten with the clamped values; spinners are rewritten only after Enter.
    ShowPoint(row, p, byEnter);
    m_panel->setPoint(row, p);
    CommitPoint(row, p);
}

void CSSVCDlg::OnCenter() {
    // Center moves only the listener, and so resends all eight levels.
    const RoomPoint centre{};
    m_panel->setPoint(0, centre);
    ShowPoint(0, centre, true);
    CommitPoint(0, centre);
}

void CSSVCDlg::OnReset() {
    // Any drag position still waiting is dropped, so it cannot be written over the reset.
    m_dragTimer->stop();
    m_pendingRow = -1;
    m_context.Cmd().ResetSurround();
    // Afterwards the room and points are redrawn from the store.
    RefreshRoomAndPoints();
}

// The screen follows every move at once; the device hears at most one position per interval
// and the last one on release, so a drag never queues up a backlog of layout writes.
void CSSVCDlg::OnDragMoved(int index, double x, double y) {
    ShowPoint(index, {x, y}, true);
    // Each move replaces the pending one, so only the latest position is ever sent.
    m_pendingRow = index;
    m_pendingPoint = {x, y};
    if (!m_lastDragSend.isValid() || m_lastDragSend.elapsed() >= kDragSendIntervalMs) {
        m_dragTimer->stop();
        SendPendingDrag();
    } else if (!m_dragTimer->isActive()) {
        m_dragTimer->start(int(kDragSendIntervalMs - m_lastDragSend.elapsed()));
    }
}

void CSSVCDlg::OnDragFinished(int index, double x, double y) {
    m_dragTimer->stop();
    // A release on the row that is still pending replaces its position. If nothing is pending,
    // SendPendingDrag returns without writing.
    if (m_pendingRow == index) m_pendingPoint = {x, y};
    SendPendingDrag();
}

void CSSVCDlg::SendPendingDrag() {
    if (m_pendingRow < 0) return;
    const int row = m_pendingRow;
    // The pending row is cleared first, so the next call sends nothing until another move arrives.
    m_pendingRow = -1;
    CommitPoint(row, m_pendingPoint);
    // The interval is measured from the end of this send.
    m_lastDragSend.restart();
}

// Wheel turns over the page go to the focused volume slider.
void CSSVCDlg::wheelEvent(QWheelEvent* event) {
    auto* focus = qobject_cast<CXBmpSlider*>(QApplication::focusWidget());
    // Only a focused CXBmpSlider is a target. When ForwardWheel returns false, the page handles
    // the wheel itself.
    if (!ForwardWheel(this, focus, event, m_forwardingWheel)) CViewPage::wheelEvent(event);
}

} // namespace fenno
