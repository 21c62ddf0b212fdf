/*
 * Builds the dialog that edits a plug, the windows that switch or dim one plug, and the texts they
 * share. The plug editor keeps its type box and name box in step and turns them into a plug record
 * on request. The switch and dimmer windows are pointed at a node by Target. They send each change
 * through the page context's runWaitJob hook, and only after checking that a device is connected.
 */
#include "home/windows/plug_windows.h"

#include "home/windows/zwave_event_logic.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace fenno {
namespace {

// Top dimmer level: the slider range ends here, and DimmerLevelText shows this level as 最大.
constexpr int kMaxLevel = 99;
// Value sent by the ON button; OFF sends 0.
constexpr int kSwitchOn = 255;
constexpr int kSwitchDelayMs = 100;

// Label of a plug type for the type box; any type other than switch or dimmer gives an empty
// string.
QString TypeName(int type, int language) {
    if (type == kPlugSwitch) return PickText(language, "开关插座", "Switch");
    if (type == kPlugDimmer) return PickText(language, "调压插座", "Knob");
    return {};
}

} // namespace

QString NeedDeviceText(int language) {
    return PickText(language, "请先连接设备!", "Please connect device!");
}

// Tries the numbers 1 to 253 in order and returns the first free one, so with 开关1 and 开关2 taken,
// the prefix 开关 gives 开关3. When all 253 are taken it returns number 254 without checking it.
QString DefaultPlugName(const QString& prefix, const QStringList& names) {
    constexpr int kLast = 254;
    for (int i = 1; i < kLast; ++i)
        if (!names.contains(prefix + QString::number(i))) return prefix + QString::number(i);
    return prefix + QString::number(kLast);
}

// Maps a slider level to its label: 0 or below reads 关, 99 or above reads 最大, and 42 reads 42%.
QString DimmerLevelText(int level) {
    if (level <= 0) return QStringLiteral("关");
    if (level >= kMaxLevel) return QStringLiteral("最大");
    return QStringLiteral("%1%").arg(level);
}

// ---- plug editor ----

CDlgZwaveEdit::CDlgZwaveEdit(int node, const PlugRecord& record, const QStringList& names,
                             int language, QWidget* parent)
    : QDialog(parent), m_node(node), m_language(language), m_names(names) {
    setWindowTitle(PickText(language, "插座编辑", "Plug property"));
    PaintBackground(this);
    m_type = new QComboBox(this);
    SetControlId(m_type, 1134);
    m_type->addItem(TypeName(kPlugSwitch, language));
    m_type->addItem(TypeName(kPlugDimmer, language));
    m_name = new QLineEdit(this);
    SetControlId(m_name, 1038);
    // One more than a name may hold, so that a longer one is noticed and cut with a notice.
    m_name->setMaxLength(kMaxNameChars + 1);
    auto* typeLabel = new QLabel(PickText(language, "类型", "Type"), this);
    auto* nameLabel = new QLabel(PickText(language, "名称", "Name"), this);
    typeLabel->setBuddy(m_type);
    nameLabel->setBuddy(m_name);
    m_type->setAccessibleName(typeLabel->text());
    m_name->setAccessibleName(nameLabel->text());
    m_ok = new QPushButton(
        node == 0 ? PickText(language, "添加", "Add") : PickText(language, "修改", "Modify"), this);
    SetControlId(m_ok, 1);
    auto* cancel = new QPushButton(PickText(language, "取消", "Cancel"), this);
    SetControlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Node 0 means a new plug: the name starts as the first free 开关 number and follows the type
    // box. Choosing the dimmer entry replaces the name with the first free 调压 name, overwriting
    // any typed text.
    if (node == 0) {
        m_type->setCurrentIndex(0);
        m_name->setText(DefaultPlugName(QStringLiteral("开关"), m_names));
        connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) {
            m_name->setText(
                DefaultPlugName(i == 1 ? QStringLiteral("调压") : QStringLiteral("开关"), m_names));
        });
    } else {
        // Existing plug: the record's first byte is its type. The box index is type minus one for
        // switch or dimmer, and any other type leaves the box with no selection.
        const int type = record[0];
        m_type->setCurrentIndex(type == kPlugSwitch || type == kPlugDimmer ? type - 1 : -1);
        m_name->setText(PlugNameText(record));
    }
    m_name->setCursorPosition(int(m_name->text().size()));
    m_name->setFocus();

    auto* grid = new QGridLayout(this);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_name, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

// A box with no selection becomes type 0, otherwise the index plus one. The name is cut to
// kPlugNameMaxUnits UTF-16 units and passed on as those raw UTF-16 units.
PlugRecord CDlgZwaveEdit::BuildRecord() const {
    const int entry = m_type->currentIndex();
    const QString name = m_name->text().left(kPlugNameMaxUnits);
    return MakePlugRecord(
        uint8_t(entry < 0 ? 0 : entry + 1),
        std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())));
}

// ---- switch and dimmer windows ----

CDlgZwaveSwitch::CDlgZwaveSwitch(PageContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    PaintBackground(this);
    const int lang = context.Language();
    m_on = new QPushButton(PickText(lang, "开", "ON"), this);
    SetControlId(m_on, 1068);
    m_off = new QPushButton(PickText(lang, "关", "OFF"), this);
    SetControlId(m_off, 1069);
    for (QPushButton* b : {m_on, m_off})
        b->setMinimumSize(90, 60);
    connect(m_on, &QPushButton::clicked, this, [this] { Switch(kSwitchOn); });
    connect(m_off, &QPushButton::clicked, this, [this] { Switch(0); });
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_on);
    row->addWidget(m_off);
}

// Only stores the node and titles the window; nothing is sent until a button is pressed.
void CDlgZwaveSwitch::Target(int node, const QString& name) {
    m_node = node;
    setWindowTitle(PickText(m_context.Language(), "开关控制: ", "Switch: ") + name);
}

// Without a connection only a notice is shown. With one, the job carries the node and the value
// (255 or 0), and nothing happens when no runWaitJob hook is set.
void CDlgZwaveSwitch::Switch(int value) {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedDeviceText(m_context.Language()), kInfoMs);
        return;
    }
    if (auto& h = m_context.Hooks(); h.runWaitJob)
        h.runWaitJob(value ? QStringLiteral("设备开启操作") : QStringLiteral("设备关闭操作"), 0x13,
                     kSwitchDelayMs, m_node, value);
}

CDlgZwaveLight::CDlgZwaveLight(PageContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    PaintBackground(this);
    const int lang = context.Language();
    // The program's image slider: a click beside the thumb, keys and the wheel move one step
    // and set the level as a released drag does.
    m_slider = MakeImageSlider(1014, kStandardSliderArt, palette().color(QPalette::Window), this);
    // The range is 0..99, so a slider position is exactly the level sent, with no scaling.
    m_slider->setRange(0, kMaxLevel);
    m_slider->setMinimumSize(200, 24);
    m_slider->setAccessibleName(PickText(lang, "电压", "Voltage"));
    m_level = new QLabel(this);
    SetControlId(m_level, 1232);
    auto* down = new QPushButton(QStringLiteral("◀"), this);
    SetControlId(down, 1068);
    down->setAccessibleName(PickText(lang, "降低", "Lower"));
    auto* up = new QPushButton(QStringLiteral("▶"), this);
    SetControlId(up, 1069);
    up->setAccessibleName(PickText(lang, "升高", "Raise"));
    auto* off = new QPushButton(PickText(lang, "关", "OFF"), this);
    SetControlId(off, 1070);
    auto* max = new QPushButton(PickText(lang, "最大", "Max"), this);
    SetControlId(max, 1071);
    auto* warn = new QLabel(PickText(lang, "警告：某些设备无法工作在低电压状态，可能损坏设备",
                                     "Warning: Be sure work voltage of your device is adjustable."),
                            this);
    warn->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
    warn->setWordWrap(true);
    auto* tip = new QLabel(
        PickText(lang, "提示：松开滑动条后设置灯光亮度", "Tip：Release drag to set value"), this);

    // Dragging only updates the label; the level is sent on release, as the tip label says.
    connect(m_slider, &CXBmpSlider::positionChanged, this,
            [this](int, int v) { m_level->setText(DimmerLevelText(v)); });
    connect(m_slider, &CXBmpSlider::released, this, [this] { SetLevel(); });
    // Down and up move one level from the slider's current position; Step clamps, so pressing down
    // at 0 sends 0 again.
    connect(down, &QPushButton::clicked, this, [this] { Step(m_slider->getPos() - 1); });
    connect(up, &QPushButton::clicked, this, [this] { Step(m_slider->getPos() + 1); });
    connect(off, &QPushButton::clicked, this, [this] { Step(0); });
    connect(max, &QPushButton::clicked, this, [this] { Step(kMaxLevel); });

    auto* row = new QHBoxLayout;
    row->addWidget(down);
    row->addWidget(m_slider, 1);
    row->addWidget(up);
    row->addWidget(m_level);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(off);
    buttons->addStretch();
    buttons->addWidget(max);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addWidget(tip);
    layout->addWidget(warn);
    setMinimumWidth(420);
}

// With moveSlider false, the user's slider position is kept and only the label is refreshed from
// it. With true, the given level is clamped into 0..99 first, so 150 puts the slider at 99.
void CDlgZwaveLight::Target(int node, const QString& name, int level, bool moveSlider) {
    m_node = node;
    if (moveSlider) m_slider->setPos(std::clamp(level, 0, kMaxLevel));
    m_level->setText(DimmerLevelText(m_slider->getPos()));
    setWindowTitle(PickText(m_context.Language(), "电压控制: ", "Voltage: ") + name);
}

// Clamps the target, moves the slider and sends at once; for example, up at 99 gives 100, which is
// clamped to 99, and 99 is sent again.
void CDlgZwaveLight::Step(int to) {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedDeviceText(m_context.Language()), kInfoMs);
        return;
    }
    m_slider->setPos(std::clamp(to, 0, kMaxLevel));
    SetLevel();
}

// Repeats the connection check because a slider release reaches here directly, not through Step.
// The label is refreshed before the job so that it matches the value sent.
void CDlgZwaveLight::SetLevel() {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedDeviceText(m_context.Language()), kInfoMs);
        return;
    }
    m_level->setText(DimmerLevelText(m_slider->getPos()));
    if (auto& h = m_context.Hooks(); h.runWaitJob)
        h.runWaitJob(QStringLiteral("正在设置……"), 0x13, kSwitchDelayMs, m_node,
                     m_slider->getPos());
}

} // namespace fenno
