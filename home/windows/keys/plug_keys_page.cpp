/*
 * Builds the plug remote-keys page: a plug box, a three-column list of the plug's key slots read
 * through KeyFiles, a name editor, and Learn, Transmit, Rename and Clear buttons. Choosing a plug,
 * Learn and Clear set m_rebuild, and RebuildKeyList reads the key file again only while that flag
 * is set. Each row keeps its file Index under kSlotRole, and m_listNode records which plug the
 * rows came from, so an action never applies one plug's rows to another. Learn and Transmit pass
 * the work to ZWaveEventLogic and the context's runWaitJob hook, while Rename and Clear write the
 * key file directly.
 */
#include "home/windows/keys/plug_keys_page.h"

#include "home/key_files.h"
#include "home/windows/zwave_event_logic.h"
#include "protocol/device.h"
#include "protocol/home_control.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fenno {
namespace {

// Wait in milliseconds given to runWaitJob before a transmit; Learn passes 0.
constexpr int kSendDelayMs = 100;
// Item data role on column 0 that holds the slot's Index from the file.
constexpr int kSlotRole = Qt::UserRole;

} // namespace

// Any non-zero status is shown as learned.
QString KeyStatusText(int status, int language) {
    return status != 0 ? PickText(language, "已学习", "Ready")
                       : PickText(language, "未学习", "Not Ready");
}

CRemoteLearnDlg::CRemoteLearnDlg(PageContext& context, KeyFiles& keys, ZWaveEventLogic& logic,
                                 QWidget* parent)
    : CHomeTheaterPage(parent), m_context(context), m_keys(keys), m_logic(logic),
      m_language(context.Language()) {
    PaintBackground(this);
    // The default notice is a modal information box; SetMessageBox can replace it.
    m_messageBox = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QString(), text);
    };

    m_plugLabel = new QLabel(this);
    SetControlId(m_plugLabel, 1228);
    m_plugs = new QComboBox(this);
    SetControlId(m_plugs, 1134);
    m_plugLabel->setBuddy(m_plugs);
    m_list = MakeRowList(1223, this);
    m_nameLabel = new QLabel(this);
    SetControlId(m_nameLabel, 1229);
    m_name = new QLineEdit(this);
    SetControlId(m_name, 1038);
    m_nameLabel->setBuddy(m_name);
    m_learn = new QPushButton(this);
    SetControlId(m_learn, 1233);
    m_transmit = new QPushButton(this);
    SetControlId(m_transmit, 1232);
    m_rename = new QPushButton(this);
    SetControlId(m_rename, 1234);
    m_clear = new QPushButton(this);
    SetControlId(m_clear, 1235);

    connect(m_plugs, &QComboBox::currentIndexChanged, this, &CRemoteLearnDlg::PlugChanged);
    // A null item arrives when the list is cleared; the name box then keeps its text.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (it) m_name->setText(it->text(1));
    });
    connect(m_learn, &QPushButton::clicked, this, &CRemoteLearnDlg::Learn);
    connect(m_transmit, &QPushButton::clicked, this, &CRemoteLearnDlg::Transmit);
    connect(m_rename, &QPushButton::clicked, this, &CRemoteLearnDlg::Rename);
    connect(m_clear, &QPushButton::clicked, this, &CRemoteLearnDlg::Clear);

    auto* top = new QHBoxLayout;
    top->addWidget(m_plugLabel);
    top->addWidget(m_plugs, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_rename);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_learn);
    buttons->addWidget(m_transmit);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    // The list is still empty here, so this also sets the column titles in the page language.
    ApplyPageLanguage(m_language);
    Headers();
}

QString CRemoteLearnDlg::Pick(const char* zh, const char* en) const {
    return PickText(m_language, zh, en);
}

void CRemoteLearnDlg::ApplyPageLanguage(int language) {
    m_language = language;
    m_plugLabel->setText(Pick("插座", "Plug"));
    m_nameLabel->setText(Pick("遥控键名称", "Key name"));
    m_learn->setText(Pick("学习键码", "Learn"));
    m_transmit->setText(Pick("发射测试", "Transmit"));
    m_rename->setText(Pick("重命名", "Rename"));
    m_clear->setText(Pick("清除键码", "Clear"));
    m_context.ApplyCaptions(this, kTemplateId);
    m_plugs->setAccessibleName(m_plugLabel->text());
    m_name->setAccessibleName(m_nameLabel->text());
    m_list->setAccessibleName(Pick("遥控键列表", "Key list"));
    // The column titles follow at the next rebuild; an empty list takes them now.
    if (m_list->topLevelItemCount() == 0) Headers();
}

// Widths are in pixels. Called after every clear so that the titles follow the current language.
void CRemoteLearnDlg::Headers() {
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {Pick("序号", "Index"), Pick("遥控键名称", "Key name"), Pick("状态", "Status")});
    m_list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    m_list->setColumnWidth(0, 45);
    m_list->setColumnWidth(1, 120);
    m_list->setColumnWidth(2, 100);
}

void CRemoteLearnDlg::RefreshPage() {
    FillPlugBox(m_plugs, m_context.Home());
}

// A plug change always forces a reread, even when the same node is chosen again.
void CRemoteLearnDlg::PlugChanged() {
    m_rebuild = true;
    RebuildKeyList();
}

int CRemoteLearnDlg::SelectedNode() const {
    return SelectedPlugNode(m_plugs);
}

int CRemoteLearnDlg::SelectedSlot() const {
    // Rows left from another plug (its file could not be read) are not this plug's keys.
    const QTreeWidgetItem* it = m_list->currentItem();
    if (!it || !it->isSelected() || m_listNode != SelectedNode()) return -1;
    return it->data(0, kSlotRole).toInt();
}

// std::exchange clears the flag before any step can fail, so a failed read is not retried until
// the next request. Rows from the previous plug then stay, and m_listNode still names that plug,
// so SelectedSlot refuses them.
void CRemoteLearnDlg::RebuildKeyList() {
    if (!std::exchange(m_rebuild, false)) return;
    const int node = SelectedNode();
    // Node 0 means no plug is selected.
    if (node == 0) return;
    // A failed create is not reported here; ReadKeys then fails and the list is left unchanged.
    if (!m_keys.KeyFileExists(node)) m_keys.CreateKeyFile(node);
    QList<KeyEntry> keys;
    if (!m_keys.ReadKeys(node, &keys)) return;
    m_list->clear();
    Headers();
    // A row stands for its slot by the file's Index; slots the plug does not have, and a second
    // element for a slot already listed, are not offered.
    QSet<int> seen;
    int row = 0;
    for (const KeyEntry& k : keys) {
        // If the file lists Index 3 twice, only the first one gets a row.
        if (!IsKeySlot(k.index) || seen.contains(k.index)) continue;
        seen.insert(k.index);
        auto* it = new QTreeWidgetItem(
            m_list, {QString::number(++row), k.name, KeyStatusText(k.status, m_language)});
        it->setData(0, kSlotRole, k.index);
        it->setTextAlignment(2, Qt::AlignCenter);
    }
    m_listNode = node;
}

// Checks run in this order: connection (only when needLink is set), then plug, then a row of that
// plug. The first one that fails is shown with kInfoMs.
bool CRemoteLearnDlg::Check(bool needLink, const char* rowZh, const char* rowEn) {
    const char* zh = nullptr;
    const char* en = nullptr;
    if (needLink && !m_context.IsConnected()) {
        zh = "请先连接设备!";
        en = "Please connect device!";
    } else if (SelectedNode() == 0) {
        zh = "请选择一个插座";
        en = "Please select a plug";
    } else if (SelectedSlot() < 0) {
        zh = rowZh;
        en = rowEn;
    }
    if (!zh) return true;
    m_context.ShowInfo(Pick(zh, en), kInfoMs);
    return false;
}

void CRemoteLearnDlg::Learn() {
    if (!Check(true, "请在列表中选择一个按键", "Please select a row")) return;
    const int node = SelectedNode();
    const int k = SelectedSlot();
    m_rebuild = true;
    // m_rebuild is set first, so the next RebuildKeyList shows the status that the learn writes.
    m_logic.StartKeyJob(node, k, true);
    // Without a runWaitJob hook only StartKeyJob runs. With one, slot k is sent as kLearnKeyBase +
    // k, so slot 2 is kLearnKeyBase + 2.
    if (auto& h = m_context.Hooks(); h.runWaitJob)
        h.runWaitJob(QStringLiteral("遥控学习操作"), 0x13, 0, node, kLearnKeyBase + k);
}

void CRemoteLearnDlg::Transmit() {
    if (!Check(true, "请在列表中选择一个按键", "Please select a row")) return;
    const int node = SelectedNode();
    const int k = SelectedSlot();
    // Transmitting leaves the status as it is, so no rebuild is requested.
    m_logic.StartKeyJob(node, k, false);
    if (auto& h = m_context.Hooks(); h.runWaitJob)
        h.runWaitJob(QStringLiteral("遥控操作"), 0x13, kSendDelayMs, node, kSendKeyBase + k);
}

void CRemoteLearnDlg::Rename() {
    const QString name = m_name->text().trimmed();
    // The name is tested before Check, so an empty name gets the modal notice even with no row
    // selected.
    if (name.isEmpty()) {
        m_messageBox(this, QStringLiteral("遥控键名称不能为空字符串!"));
        return;
    }
    // needLink is false because renaming only writes the local key file.
    if (!Check(false, "请在列表中选择一个按键", "Please select a key row")) return;
    // The row shows the new name only when the file took it.
    if (m_keys.SetKeyName(SelectedNode(), SelectedSlot(), name))
        m_list->currentItem()->setText(1, name);
}

void CRemoteLearnDlg::Clear() {
    if (!Check(true, "请在列表中选择一个按键", "Please select a row")) return;
    // The row's position is kept so that the same position can be selected again after the list is
    // rebuilt.
    const int current = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_rebuild = true;
    // The list is rebuilt even if this write fails, and then shows what the file holds.
    m_keys.SetKeyStatus(SelectedNode(), SelectedSlot(), 0);
    RebuildKeyList();
    if (QTreeWidgetItem* it = m_list->topLevelItem(current)) m_list->setCurrentItem(it);
}

} // namespace fenno
