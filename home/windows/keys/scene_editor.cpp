/*
 * Edits the steps of one stored scene as rows of a tree and writes them back to HomeControl on
 * Save. Each row packs a ScenePair into one int under kStepRole; rows loaded from the scene also
 * keep their place in it under kPositionRole. A step switches or dims a plug (value 0 to 99),
 * sends a learned key (value 128 + slot), or waits (node kDelayStepNode, value in seconds). Edits
 * call Touch. m_modified is cleared by RebuildFromScene and Save, and it decides whether a scene
 * change or a close asks before dropping edits, and whether a refresh relabels the rows or loads
 * them again.
 */
#include "home/windows/keys/scene_editor.h"

#include "home/key_files.h"
#include "home/windows/zwave_event_logic.h"
#include "protocol/device.h"
#include "protocol/home_control.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenno {
namespace {

constexpr int kStepRole = Qt::UserRole;
constexpr int kPositionRole = Qt::UserRole + 1;
// 0 is OFF and this value is ON; values in between are dimmer levels.
constexpr int kMaxLevel = 99;
constexpr int kMaxDelaySeconds = 100;
// Step values from kFirstKeyValue to kLastKeyValue mean key slot value - 128, so 131 is slot 3.
constexpr int kFirstKeyValue = 128;
constexpr int kLastKeyValue = 191;
// The standard slider images, with the track filling the whole control.
constexpr SliderArt kSliderArt{kStandardSliderArt.track, kStandardSliderArt.thumb,
                               kStandardSliderArt.focusedThumb, kStandardSliderArt.disabledThumb};

// The buttons are connected by index to the actions in the constructor, so this order must match
// that list.
struct ButtonCaption {
    int id;
    const char* zh;
    const char* en;
};
constexpr ButtonCaption kButtons[] = {
    {1081, "测试当前情景", "Test"},
    {1074, "保存列表", "Save"},
    {1069, "删除选中项", "Delete"},
    {1075, "上移", "Up"},
    {1076, "下移", "Down"},
    {1077, "清空列表", "Clear"},
    {1240, "修改值", "Reset Val"},
    {1241, "修改遥控", "Reset Key"},
    {1242, "修改延时", "Reset Delay"},
    {1068, "添加值", "Add"},
    {1236, "添加遥控", "Add Key"},
    {1235, "添加延时", "Add delay"},
};

// Value in the high byte, node in the low byte: node 5 with value 131 gives 131*256+5 = 33541, and
// Decode returns {5, 131}.
int Encode(ScenePair s) {
    return s.value * 256 + s.node;
}
ScenePair Decode(int data) {
    return {uint8_t(data & 0xFF), uint8_t((data >> 8) & 0xFF)};
}

} // namespace

// The delay node is tested first, so a delay's value is always read as seconds. Plug values from
// 100 to 127 and above 191 show as plain numbers.
QString SceneStepText(int node, int value, int language, const KeyFiles& keys) {
    if (node == kDelayStepNode)
        return QStringLiteral("%1%2").arg(value).arg(PickText(language, "秒", "s"));
    if (value == 0) return PickText(language, "关", "OFF");
    if (value == kMaxLevel) return PickText(language, "开", "ON");
    if (value >= kFirstKeyValue && value <= kLastKeyValue)
        return QStringLiteral("遥控键:") + keys.GetKeyName(node, value - kFirstKeyValue);
    if (value >= 1 && value < kMaxLevel) {
        // Levels are shown as the percentage of full, worked in single precision.
        const float percent = float(value) * 100.0f / 99.0f;
        return QString::asprintf("%.0f", double(percent));
    }
    return QString::number(value);
}

QString SceneName(int scene, int language) {
    static const char* const kNames[kSceneCount][2] = {
        {"电视", "TV"},    {"电影", "Movie"},   {"K歌", "Karaoke"},
        {"音乐", "Music"}, {"开机", "PowerON"}, {"关机", "PowerOFF"},
    };
    // A scene index outside the table gives an empty name.
    if (!IsValidScene(scene)) return {};
    return PickText(language, kNames[scene][0], kNames[scene][1]);
}

CDialogZwaveRemoter::CDialogZwaveRemoter(PageContext& context, KeyFiles& keys, QWidget* parent)
    : CHomeTheaterPage(parent), m_context(context), m_keys(keys), m_language(context.Language()) {
    PaintBackground(this);

    m_sceneLabel = new QLabel(this);
    SetControlId(m_sceneLabel, 1226);
    m_scenes = new QComboBox(this);
    SetControlId(m_scenes, 1217);
    m_sceneLabel->setBuddy(m_scenes);
    m_list = MakeRowList(1223, this);
    // Buttons are created in kButtons order, so m_buttons[i] matches kButtons[i].
    for (const ButtonCaption& b : kButtons) {
        auto* button = new QPushButton(this);
        SetControlId(button, b.id);
        m_buttons << button;
    }
    m_plugLabel = new QLabel(this);
    SetControlId(m_plugLabel, 1228);
    m_plugs = new QComboBox(this);
    SetControlId(m_plugs, 1134);
    m_plugLabel->setBuddy(m_plugs);
    m_on = new QCheckBox(this);
    SetControlId(m_on, 1045);
    m_level = MakeImageSlider(1014, kSliderArt, kPageBackground, this);
    m_level->setRange(0, kMaxLevel);
    m_levelText = new QLabel(this);
    SetControlId(m_levelText, 1008);
    m_levelText->setMinimumWidth(40);
    m_keyLabel = new QLabel(this);
    SetControlId(m_keyLabel, 1229);
    m_keyBox = new QComboBox(this);
    SetControlId(m_keyBox, 1135);
    m_keyLabel->setBuddy(m_keyBox);
    m_showLearned = new QCheckBox(this);
    SetControlId(m_showLearned, 1238);
    m_showLearned->setChecked(true);
    m_delayLabel = new QLabel(this);
    SetControlId(m_delayLabel, 1239);
    m_delay = MakeImageSlider(1237, kSliderArt, kPageBackground, this);
    m_delay->setRange(1, kMaxDelaySeconds);
    // Starts at the lowest delay, matching the initial "1s" text.
    m_delay->setPos(1);
    m_delayText = new QLabel(QStringLiteral("1s"), this);
    SetControlId(m_delayText, 1009);
    m_delayText->setMinimumWidth(40);
    // The template starts with the level slider and its text hidden.
    m_level->hide();
    m_levelText->hide();
    // Node 0 is passed only so that the value is formatted as a plug level; position 0 reads OFF.
    m_levelText->setText(SceneStepText(0, 0, m_language, m_keys));

    connect(m_scenes, &QComboBox::currentIndexChanged, this, &CDialogZwaveRemoter::SceneChanged);
    connect(m_plugs, &QComboBox::currentIndexChanged, this, &CDialogZwaveRemoter::PlugChanged);
    connect(m_showLearned, &QCheckBox::toggled, this, &CDialogZwaveRemoter::RebuildKeyBox);
    connect(m_level, &CXBmpSlider::positionChanged, this, [this](int, int pos) {
        m_levelText->setText(SceneStepText(0, pos, m_language, m_keys));
    });
    connect(m_delay, &CXBmpSlider::positionChanged, this,
            [this](int, int pos) { m_delayText->setText(QStringLiteral("%1s").arg(pos)); });
    const std::function<void()> actions[] = {
        [this] { Test(); },        [this] { Save(); },       [this] { DeleteStep(); },
        [this] { MoveStep(-1); },  [this] { MoveStep(1); },  [this] { ClearSteps(); },
        [this] { ResetValue(); },  [this] { ResetKey(); },   [this] { ResetDelay(); },
        [this] { AddPlugStep(); }, [this] { AddKeyStep(); }, [this] { AddDelayStep(); },
    };
    // Button i runs actions[i], so the two lists must stay in the same order.
    for (int i = 0; i < m_buttons.size(); ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, actions[i]);

    // Left: the scene and its steps with the list operations; right: what a new step is.
    auto* sceneRow = new QHBoxLayout;
    sceneRow->addWidget(m_sceneLabel);
    sceneRow->addWidget(m_scenes, 1);
    sceneRow->addWidget(Button(1081));
    sceneRow->addWidget(Button(1074));
    auto* listOps = new QGridLayout;
    const int opIds[] = {1069, 1075, 1076, 1077, 1240, 1241, 1242};
    // The first four list operations go in row 0; the last three go in row 1, columns 0 to 2.
    for (int i = 0; i < 7; ++i)
        listOps->addWidget(Button(opIds[i]), i < 4 ? 0 : 1, i < 4 ? i : i - 4);
    auto* left = new QVBoxLayout;
    left->addLayout(sceneRow);
    left->addWidget(m_list, 1);
    left->addLayout(listOps);

    auto* right = new QGridLayout;
    right->addWidget(m_plugLabel, 0, 0);
    right->addWidget(m_plugs, 0, 1, 1, 2);
    right->addWidget(m_on, 1, 0);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(m_level, 1);
    levelRow->addWidget(m_levelText);
    right->addLayout(levelRow, 1, 1);
    right->addWidget(Button(1068), 1, 2);
    right->addWidget(m_keyLabel, 2, 0);
    right->addWidget(m_keyBox, 2, 1);
    right->addWidget(Button(1236), 2, 2);
    right->addWidget(m_showLearned, 3, 1);
    right->addWidget(m_delayLabel, 4, 0);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(m_delay, 1);
    delayRow->addWidget(m_delayText);
    right->addLayout(delayRow, 4, 1);
    right->addWidget(Button(1235), 4, 2);
    right->setRowStretch(5, 1);
    right->setColumnStretch(1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    ApplyPageLanguage(m_language);
}

// Linear search of kButtons by control id; an unknown id gives nullptr.
QPushButton* CDialogZwaveRemoter::Button(int controlId) const {
    for (int i = 0; i < m_buttons.size(); ++i)
        if (kButtons[i].id == controlId) return m_buttons[i];
    return nullptr;
}

QString CDialogZwaveRemoter::Pick(const char* zh, const char* en) const {
    return PickText(m_language, zh, en);
}

void CDialogZwaveRemoter::Info(const char* zh, const char* en) const {
    m_context.ShowInfo(Pick(zh, en), kInfoMs);
}

void CDialogZwaveRemoter::ApplyPageLanguage(int language) {
    m_language = language;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setText(Pick(kButtons[i].zh, kButtons[i].en));
    m_sceneLabel->setText(Pick("情景", "Scene"));
    m_plugLabel->setText(Pick("插座", "Plug"));
    m_on->setText(Pick("开", "ON"));
    m_keyLabel->setText(Pick("遥控", "Remoter"));
    m_showLearned->setText(Pick("只显示学习过的键", "Show learn"));
    m_delayLabel->setText(Pick("延时", "Delay"));
    m_context.ApplyCaptions(this, kTemplateId);
    m_scenes->setAccessibleName(m_sceneLabel->text());
    m_plugs->setAccessibleName(m_plugLabel->text());
    m_keyBox->setAccessibleName(m_keyLabel->text());
    m_delay->setAccessibleName(m_delayLabel->text());
    m_level->setAccessibleName(Pick("电压", "Level"));
    m_list->setAccessibleName(Pick("情景指令列表", "Scene steps"));
    // The texts show words like ON and OFF, so they are formatted again in the new language.
    m_levelText->setText(SceneStepText(0, m_level->getPos(), m_language, m_keys));
    FillSceneBox();
    // Relabel rebuilds each row's text from its stored step, so the rows survive the language
    // change.
    Relabel();
}

void CDialogZwaveRemoter::Headers() {
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {Pick("序号", "Index"), Pick("设备名称", "Name"), Pick("参数", "Parameter")});
    m_list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    m_list->setColumnWidth(0, 36);
    m_list->setColumnWidth(1, 96);
    m_list->setColumnWidth(2, 120);
}

void CDialogZwaveRemoter::FillSceneBox() {
    // Blocked so that refilling does not reach SceneChanged; m_scene is selected again afterwards.
    const QSignalBlocker block(m_scenes);
    m_scenes->clear();
    for (int s = 0; s < kSceneCount; ++s)
        m_scenes->addItem(SceneName(s, m_language), s);
    m_scenes->setCurrentIndex(m_scene);
}

void CDialogZwaveRemoter::FillPlugBox() {
    // The plug is kept by node number, not by position. If that plug is no longer listed, findData
    // gives -1 and nothing is selected.
    const int keep = SelectedPlug();
    fenno::FillPlugBox(m_plugs, m_context.Home());
    const QSignalBlocker block(m_plugs);
    m_plugs->setCurrentIndex(keep ? m_plugs->findData(keep) : -1);
}

void CDialogZwaveRemoter::RefreshPage() {
    FillPlugBox();
    // Called directly because the restored selection is made with signals blocked; it brings the
    // value widgets and key box in line with that plug.
    PlugChanged();
    FillSceneBox();
    if (m_modified)
        Relabel();
    else
        RebuildFromScene();
}

void CDialogZwaveRemoter::PageSelected() {
    RebuildKeyBox();
    if (m_modified)
        Relabel();
    else
        RebuildFromScene();
}

bool CDialogZwaveRemoter::MayDiscardEdits() {
    return !m_modified ||
           m_context.Ask(QString(), Pick("情景已更改，放弃未保存的修改吗？",
                                         "The scene has unsaved changes. Discard them?"));
}

bool CDialogZwaveRemoter::MayClose() {
    if (!MayDiscardEdits()) return false;
    // The window is kept and shown again later: it then shows the stored scene.
    RebuildFromScene();
    return true;
}

void CDialogZwaveRemoter::SceneChanged(int index) {
    // Returning to the current index, which happens when the box is reset, is ignored.
    if (index == m_scene || !IsValidScene(index)) return;
    if (!MayDiscardEdits()) {
        // The box is put back without a signal, so no second prompt follows.
        const QSignalBlocker block(m_scenes);
        m_scenes->setCurrentIndex(m_scene);
        return;
    }
    m_scene = index;
    RebuildFromScene();
}

void CDialogZwaveRemoter::PlugChanged() {
    const int node = SelectedPlug();
    if (node) {
        // The first byte of the plug record holds its type. Types other than switch and dimmer
        // leave the value widgets as they are.
        const int type = m_context.Home().GetPlugRecord(node)[0];
        if (type == kPlugSwitch || type == kPlugDimmer) {
            m_level->setVisible(type == kPlugDimmer);
            m_levelText->setVisible(type == kPlugDimmer);
            m_on->setVisible(type == kPlugSwitch);
        }
    }
    RebuildKeyBox();
}

void CDialogZwaveRemoter::RebuildKeyBox() {
    const int node = SelectedPlug();
    if (!node) return;
    if (!m_keys.KeyFileExists(node)) m_keys.CreateKeyFile(node);
    QList<KeyEntry> keys;
    if (!m_keys.ReadKeys(node, &keys)) return;
    m_keyBox->clear();
    for (const KeyEntry& k : keys) {
        // Only slots the plug has make a key value 128 + k.
        if (!IsKeySlot(k.index) || (k.status == 0 && m_showLearned->isChecked())) continue;
        m_keyBox->addItem(k.name, k.index);
    }
}

int CDialogZwaveRemoter::SelectedPlug() const {
    return SelectedPlugNode(m_plugs);
}

int CDialogZwaveRemoter::SelectedRow() const {
    QTreeWidgetItem* it = m_list->currentItem();
    // A current item that is not selected counts as no row.
    return it && it->isSelected() ? m_list->indexOfTopLevelItem(it) : -1;
}

bool CDialogZwaveRemoter::Full() const {
    return m_list->topLevelItemCount() >= kScenePairs;
}

void CDialogZwaveRemoter::SetRow(QTreeWidgetItem* it, ScenePair step) {
    it->setData(0, kStepRole, Encode(step));
    // Rows read from a scene keep their step's place in it; rows added here count on.
    const QVariant position = it->data(0, kPositionRole);
    // A row loaded from position 4 shows "5" even when earlier steps have no row; added rows show
    // their list index + 1.
    it->setText(0, QString::number(position.isValid() ? position.toInt() + 1
                                                      : m_list->indexOfTopLevelItem(it) + 1));
    const QString name = step.node == kDelayStepNode
                             ? Pick("延时", "Delay")
                             : PlugNameText(m_context.Home().GetPlugRecord(step.node));
    it->setText(1, name);
    it->setText(2, SceneStepText(step.node, step.value, m_language, m_keys));
    it->setTextAlignment(2, Qt::AlignCenter);
}

void CDialogZwaveRemoter::RebuildFromScene() {
    m_modified = false;
    m_list->clear();
    Headers();
    // Steps this editor cannot show (absent plugs, HDMI) get no row and go on Save.
    const HomeControl& home = m_context.Home();
    // Rows keep the scene's own positions, which is why some numbers can be skipped.
    for (const SceneStepRow& row : ListedSceneSteps(
             home.GetScene(m_scene), [&home](int node) { return home.IsNodePresent(node); })) {
        auto* it = new QTreeWidgetItem(m_list);
        it->setData(0, kPositionRole, row.position);
        SetRow(it, row.step);
    }
    m_modified = false;
}

void CDialogZwaveRemoter::Relabel() {
    Headers();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = m_list->topLevelItem(i);
        SetRow(it, Decode(it->data(0, kStepRole).toInt()));
    }
}

void CDialogZwaveRemoter::Append(ScenePair step) {
    auto* it = new QTreeWidgetItem(m_list);
    SetRow(it, step);
    Touch();
}

// The row order here is the order the steps are saved in.
std::vector<ScenePair> CDialogZwaveRemoter::Steps() const {
    std::vector<ScenePair> out;
    out.reserve(size_t(m_list->topLevelItemCount()));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out.push_back(Decode(m_list->topLevelItem(i)->data(0, kStepRole).toInt()));
    return out;
}

ScenePair CDialogZwaveRemoter::PlugStep() const {
    const int node = SelectedPlug();
    // A switch gets ON or OFF from the checkbox and a dimmer gets the slider level; any other type
    // gives value 0.
    const int type = m_context.Home().GetPlugRecord(node)[0];
    int value = 0;
    if (type == kPlugSwitch)
        value = m_on->isChecked() ? kMaxLevel : 0;
    else if (type == kPlugDimmer)
        value = std::clamp(m_level->getPos(), 0, kMaxLevel);
    return {uint8_t(node), uint8_t(value)};
}

void CDialogZwaveRemoter::AddPlugStep() {
    if (Full()) return Info("情景指令已达最大数量", "command over range");
    if (!SelectedPlug()) return Info("请选择一个插座", "Please select a plug");
    Append(PlugStep());
}

void CDialogZwaveRemoter::AddKeyStep() {
    if (Full()) return Info("情景指令已达最大数量", "command over range");
    if (!SelectedPlug()) return Info("请选择一个插座", "Please select a plug");
    if (m_keyBox->currentIndex() < 0)
        return Info("请选择一个遥控键名", "Please select a remote key");
    const int k = m_keyBox->currentData().toInt();
    // Key slot 3 gives the step value 131.
    Append({uint8_t(SelectedPlug()), uint8_t(kFirstKeyValue + k)});
}

void CDialogZwaveRemoter::AddDelayStep() {
    if (Full()) return Info("情景指令已达最大数量", "command over range");
    // The delay is clamped to 1 to 100 seconds, so a zero-second delay cannot be added.
    Append({kDelayStepNode, uint8_t(std::clamp(m_delay->getPos(), 1, kMaxDelaySeconds))});
}

void CDialogZwaveRemoter::DeleteStep() {
    const int row = SelectedRow();
    if (row < 0) return Info("请先选择列表项", "Please select a item");
    // takeTopLevelItem only detaches the row; delete frees it.
    delete m_list->takeTopLevelItem(row);
    // Numbers follow the positions the steps are saved at.
    for (int i = row; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setText(0, QString::number(i + 1));
    Touch();
}

// The two rows swap their steps rather than being moved, and each keeps its own number from
// SetRow. The selection follows the moved step to the other row.
void CDialogZwaveRemoter::MoveStep(int by) {
    const int row = SelectedRow();
    if (row < 0) return Info("请先选择列表项", "Please select a item");
    if (by < 0 && row == 0) return Info("已移至首项", "Already be first");
    const int other = row + by;
    if (by > 0 && other >= m_list->topLevelItemCount())
        return Info("已移至尾项", "Already be last");
    QTreeWidgetItem* a = m_list->topLevelItem(row);
    QTreeWidgetItem* b = m_list->topLevelItem(other);
    const ScenePair sa = Decode(a->data(0, kStepRole).toInt());
    const ScenePair sb = Decode(b->data(0, kStepRole).toInt());
    SetRow(a, sb);
    SetRow(b, sa);
    m_list->setCurrentItem(b);
    b->setSelected(true);
    m_list->setFocus();
    Touch();
}

// Only the rows are removed; the stored scene changes only on Save.
void CDialogZwaveRemoter::ClearSteps() {
    m_list->clear();
    Touch();
}

void CDialogZwaveRemoter::ResetValue() {
    if (!SelectedPlug()) return Info("请选择一个插座", "Please select a plug");
    const int row = SelectedRow();
    if (row < 0) return Info("请选择列表项", "Please select a item");
    // Replaces the selected row, whatever kind of step it was, with a step built from the selected
    // plug and its current control.
    SetRow(m_list->topLevelItem(row), PlugStep());
    Touch();
}

void CDialogZwaveRemoter::ResetKey() {
    if (!SelectedPlug()) return Info("请选择一个插座", "Please select a plug");
    const int row = SelectedRow();
    if (row < 0) return Info("请选择列表项", "Please select a item");
    if (m_keyBox->currentIndex() < 0)
        return Info("请选择一个遥控键名", "Please select a remote key");
    const int k = m_keyBox->currentData().toInt();
    SetRow(m_list->topLevelItem(row), {uint8_t(SelectedPlug()), uint8_t(kFirstKeyValue + k)});
    Touch();
}

void CDialogZwaveRemoter::ResetDelay() {
    const int row = SelectedRow();
    // Any row, even a plug step, can be turned into a delay.
    if (row < 0) return Info("请选择列表项", "Please select a item");
    SetRow(m_list->topLevelItem(row),
           {kDelayStepNode, uint8_t(std::clamp(m_delay->getPos(), 1, kMaxDelaySeconds))});
    Touch();
}

bool CDialogZwaveRemoter::Save() {
    if (!m_context.IsConnected()) {
        Info("请先连接设备!", "Please connect device!");
        return false;
    }
    // Without a successful read the host copy is not the device's: writing would overwrite
    // scenes the editor never saw.
    if (!m_context.Home().Synced()) {
        Info("插座数据尚未同步，不能保存情景",
             "Plug data not synchronised; the scene was not saved");
        return false;
    }
    // Steps without a row, which RebuildFromScene skipped, are not part of this record, so they
    // are dropped when it is saved.
    m_context.Home().SaveScene(m_scene, SceneRecordFromSteps(Steps()));
    m_modified = false;
    Info("保存完成", "Save finished");
    return true;
}

void CDialogZwaveRemoter::Test() {
    if (!m_context.IsConnected()) return Info("请先连接设备!", "Please connect device!");
    if (m_modified) {
        if (!m_context.Ask(QString(), Pick("情景已更改，保存并测试？",
                                           "Scene changed! Are you sure save and load?")))
            return;
        // Test stops when the save is refused, so it never runs an unsaved scene.
        if (!Save()) return;
    }
    // Runs only when a runner has been set, passing the scene index and the loading text.
    if (m_runner) m_runner(m_scene, Pick("载入情景中……", "Loading scene..."));
}

void CDialogZwaveRemoter::wheelEvent(QWheelEvent* event) {
    // The delay slider keeps the wheel while it has the focus and the pointer is on the page.
    if (m_delay->hasFocus()) {
        QCoreApplication::sendEvent(m_delay, event);
        return;
    }
    CHomeTheaterPage::wheelEvent(event);
}

} // namespace fenno
