/*
 * Shows a drawn remote with one button per learnable key, runs key learning through a progress
 * dialog, and moves the remote key table between the device and .remo files. Clicking a key asks
 * the device to learn it and opens a window-modal CRemoteStudyDlg. The learned code arrives
 * through the remoteKeyLearned signal and is shown, and the dialog then closes by its timer or by
 * the user. m_known records which table bytes the program has seen, from the device read, a
 * learned key or a loaded file. Apply and SaveFile ask before writing a table that has unseen
 * bytes.
 */
#include "home/windows/remote_learning_window.h"

#include "protocol/commands.h"
#include "protocol/device.h"
#include "protocol/home_control.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page_context.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace fenno {
namespace {

// Texts of one remote key, in both languages: its button caption and the name shown while learning
// it. It also holds the key's grid cell on the remote body.
struct KeyText {
    const char* captionZh;
    const char* captionEn;
    const char* learnZh; // after "您正在学习的键："
    const char* learnEn; // after "Learning key:"
    int row, col;        // place on the drawn remote
};

// Entry k-1 describes key k. The key number sent to the device, the button's control id and the
// m_known bit set after learning all follow from the entry's position; row and col only place the
// button.
constexpr KeyText kKeys[kRemoteKeyCount] = {
    {"电源开关", "Power", "电源开关", "Power", 0, 0},
    {"Android主页", "Home", "Android主页", "Android Home", 0, 1},
    {"输入选择", "Input", "输入选择", "Input", 0, 2},
    {"向上选择", "Up", "向上选择", "Up", 1, 1},
    {"向下选择", "Down", "向下选择", "Down", 3, 1},
    {"向左选择", "Left", "向左选择", "Left", 2, 0},
    {"向右选择", "Right", "向右选择", "Right", 2, 2},
    {"确认/进入", "OK/Enter", "确认/进入", "OK/Enter", 2, 1},
    {"Android菜单", "Menu", "Android菜单", "Android Menu", 1, 0},
    {"静音", "Mute", "静音", "Mute", 1, 2},
    {"取消/返回", "Esc", "返回/取消", "Back/Esc", 3, 0},
    {"话筒音量+", "Mic Vol+", "话筒音量+", "Mic Vol+", 4, 0},
    {"话筒音量-", "Mic Vol-", "话筒音量-", "Mic Vol-", 5, 0},
    {"效果音量+", "Effect Vol+", "效果音量+", "Effect Vol+", 4, 1},
    {"效果音量-", "Effect Vol-", "效果音量-", "Effect Vol-", 5, 1},
    {"音乐音量+", "Music Vol+", "音乐音量+", "Music Vol+", 4, 2},
    {"音乐音量-", "Music Vol-", "音乐音量-", "Music Vol-", 5, 2},
    {"录音", "Record", "录音", "Record", 3, 2},
    {"模式一", "Mode1", "模式一", "Mode1", 6, 0},
    {"模式二", "Mode2", "模式二", "Mode2", 6, 1},
    {"模式三", "Mode3", "模式三", "Mode3", 6, 2},
    {"模式四", "Mode4", "模式四", "Mode4", 7, 0},
    {"升调", "UP Tone", "升调", "Up tone", 7, 1},
    {"原调", "Org Tone", "原调", "Original tone", 8, 1},
    {"降调", "Down Tone", "降调", "Down tone", 7, 2},
};

// How long each status notice stays up.
constexpr int kInfoMs = 1100;
// Pale window colour shared by the remote window and the progress dialog.
const QRgb kBackground = qRgb(240, 250, 255);

QString NeedLinkText() {
    return QStringLiteral("请先连接机器再进行此操作!");
}

// The remote itself, drawn as a rounded body so that it stays sharp at any scale.
class RemoteBody : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The body is inset by 1.5 so that the 2-pixel antialiased border is not clipped at the
    // widget's edge; the gradient runs from top to bottom.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(70, 78, 90));
        g.setColorAt(1, QColor(38, 42, 50));
        p.setPen(QPen(QColor(20, 22, 28), 2));
        p.setBrush(g);
        p.drawRoundedRect(r, 28, 28);
    }
};

} // namespace

// Key numbers run from 1 to kRemoteKeyCount, and anything else gives an empty string. Language 1
// is English; every other value gives Chinese.
QString RemoteKeyCaption(int k, int language) {
    if (k < 1 || k > kRemoteKeyCount) return {};
    const KeyText& t = kKeys[k - 1];
    return QString::fromUtf8(language == 1 ? t.captionEn : t.captionZh);
}

// Uses the same range rule as the caption; the learn name may differ from the caption, e.g. key 2
// reads Android Home instead of Home.
QString RemoteLearningText(int k, int language) {
    if (k < 1 || k > kRemoteKeyCount) return {};
    const KeyText& t = kKeys[k - 1];
    return language == 1 ? QStringLiteral("Learning key:") + QString::fromUtf8(t.learnEn)
                         : QStringLiteral("您正在学习的键：") + QString::fromUtf8(t.learnZh);
}

// Replaces the file name's last extension with .remo and keeps the directory part as typed. For
// example, /data/tv.bin gives /data/tv.remo, /data/tv gives /data/tv.remo, and /data/a.b.c gives
// /data/a.b.remo.
QString ForceRemoExtension(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString dir = path.left(path.size() - name.size());
    return dir + base + QStringLiteral(".remo");
}

// ---- progress dialog ----

CRemoteStudyDlg::CRemoteStudyDlg(const QString& learningText, int language, QWidget* parent)
    : QDialog(parent) {
    const bool en = language == 1;
    setWindowTitle(en ? QStringLiteral("Learning") : QStringLiteral("学习中……"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBackground));
    setPalette(pal);

    m_learning = new QLabel(learningText, this);
    SetControlId(m_learning, 1167);
    auto* prompt = new QLabel(
        en ? QStringLiteral("Key code:") : QStringLiteral("请您按下遥控器上的对应的按键"), this);
    SetControlId(prompt, 1007);
    m_code = new QLineEdit(this);
    SetControlId(m_code, 1038);
    m_code->setReadOnly(true);
    m_code->setAccessibleName(prompt->text());
    prompt->setBuddy(m_code);
    m_closing = new QLabel(this);
    SetControlId(m_closing, 1006);
    m_cancel = new QPushButton(en ? QStringLiteral("Cancel") : QStringLiteral("放弃学习"), this);
    SetControlId(m_cancel, 3);
    m_close = new QPushButton(en ? QStringLiteral("Close") : QStringLiteral("关闭"), this);
    SetControlId(m_close, 1);
    // Until a code arrives only Cancel is offered; ShowCode swaps it for Close and shows the
    // closing notice.
    m_close->hide();
    m_closing->setText(en ? QStringLiteral("Window will be closed!")
                          : QStringLiteral("窗口将自动关闭"));
    m_closing->setVisible(false);

    // Cancel rejects, while Close or the timer accepts; the owner tells a dropped learning from a
    // finished one by this result.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_autoClose.setSingleShot(true);
    m_autoClose.setInterval(kAutoCloseMs);
    connect(&m_autoClose, &QTimer::timeout, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(prompt);
    row->addWidget(m_code);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_learning);
    layout->addLayout(row);
    layout->addWidget(m_closing);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

// Shows the low byte of the code as two upper-case hex digits, so 0x1A3 shows A3 and 7 shows 07.
// It then starts the one-shot timer, which accepts the dialog after kAutoCloseMs.
void CRemoteStudyDlg::ShowCode(int code) {
    m_code->setText(QStringLiteral("%1").arg(code & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    m_cancel->hide();
    m_close->show();
    m_closing->setVisible(true);
    // CodeShown then tells the owner to ignore any later codes for this dialog.
    m_codeShown = true;
    m_autoClose.start();
}

QString CRemoteStudyDlg::CodeText() const {
    return m_code->text();
}

// ---- window ----

CRemoteDlg::CRemoteDlg(PageContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_language(context.Language()) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBackground));
    setPalette(pal);

    // The read job fetched bytes 0..15; the rest of the table is not reported by the device.
    if (m_context.IsConnected())
        for (int i = 0; i < kRemoteKeyReplySize; ++i)
            m_known.set(size_t(i));

    m_body = new RemoteBody(this);
    SetControlId(m_body, 1216);
    m_body->setProperty("captionPassThrough", true);
    auto* grid = new QGridLayout(m_body);
    grid->setContentsMargins(22, 26, 22, 26);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(9);
    // Creates one button per key, placed in the grid cell its table row names; the lambda captures
    // the key number, so every button learns its own key.
    for (int k = 1; k <= kRemoteKeyCount; ++k) {
        auto* b = new QPushButton(m_body);
        SetControlId(b, kRemoteFirstKeyButton + k - 1);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(96, 30);
        b->setStyleSheet(QStringLiteral(
            "QPushButton{color:white;font-family:'宋体';font-size:12px;border-radius:8px;"
            "border:1px solid #151820;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
            "stop:0 #5b6b80,stop:1 #344052);padding:4px 6px}"
            "QPushButton:hover{background:#4a78b0}QPushButton:pressed{background:#2a4a78}"
            "QPushButton:focus{border:2px solid #9fd0ff}"));
        connect(b, &QPushButton::clicked, this, [this, k] { LearnKey(k); });
        grid->addWidget(b, kKeys[k - 1].row, kKeys[k - 1].col);
        // m_keys holds the buttons in key order for relabelling and for KeyButton.
        m_keys[k - 1] = b;
    }

    m_apply = new QPushButton(this);
    SetControlId(m_apply, 1);
    m_load = new QPushButton(this);
    SetControlId(m_load, 3);
    m_save = new QPushButton(this);
    SetControlId(m_save, 4);
    connect(m_apply, &QPushButton::clicked, this, &CRemoteDlg::Apply);
    connect(m_load, &QPushButton::clicked, this, &CRemoteDlg::LoadFile);
    connect(m_save, &QPushButton::clicked, this, &CRemoteDlg::SaveFile);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_load);
    buttons->addWidget(m_save);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(24);
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);

    // Learned codes and language changes come from the shared device signals, so the window
    // follows them while it is open.
    connect(&m_context.Events(), &DeviceSignals::remoteKeyLearned, this, &CRemoteDlg::OnRemoteKey);
    connect(&m_context.Events(), &DeviceSignals::languageChanged, this, &CRemoteDlg::ApplyLanguage);

    // File choosing is kept in m_chooseFile. It returns an empty string when the user cancels or
    // selects nothing, and Load and Save treat that as a cancel.
    m_chooseFile = [this](bool save) {
        const QString filter = QStringLiteral("Remote Data File(*.remo)");
        QFileDialog dlg(this, QString(), QString(), filter);
        dlg.setDefaultSuffix(QStringLiteral("remo"));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().first();
    };
    // Sets every caption once, the same way a later language change does.
    ApplyLanguage(m_language);
}

CRemoteDlg::~CRemoteDlg() = default;

QString CRemoteDlg::Pick(const char* zh, const char* en) const {
    return PickText(m_language, zh, en);
}

void CRemoteDlg::RefreshFromStore() {}

void CRemoteDlg::ApplyLanguage(int language) {
    m_language = language;
    m_context.ApplyCaptions(this, kTemplateId);
    setWindowTitle(Pick("遥控学习", "Learn remoter control "));
    for (int k = 1; k <= kRemoteKeyCount; ++k) {
        m_keys[k - 1]->setText(RemoteKeyCaption(k, language));
        m_keys[k - 1]->setAccessibleName(RemoteKeyCaption(k, language));
    }
    m_apply->setText(Pick("应用参数", "Apply"));
    m_load->setText(Pick("载入参数", "Load file"));
    m_save->setText(Pick("保存参数", "Save file"));
    m_body->setAccessibleName(Pick("遥控器", "Remote control"));
}

QPushButton* CRemoteDlg::KeyButton(int k) const {
    return k >= 1 && k <= kRemoteKeyCount ? m_keys[k - 1] : nullptr;
}

// Ignores numbers out of range and clicks made while m_study still points at a dialog. The device
// is told to learn first. Then the window-modal progress dialog opens without blocking, and it is
// marked for deletion on close.
void CRemoteDlg::LearnKey(int k) {
    if (k < 1 || k > kRemoteKeyCount || m_study) return;
    m_context.Cmd().LearnRemoteKey(k);
    m_learningKey = k;
    m_study = new CRemoteStudyDlg(RemoteLearningText(k, m_language), m_language, this);
    m_study->setAttribute(Qt::WA_DeleteOnClose);
    m_study->setWindowModality(Qt::WindowModal);
    connect(m_study, &QDialog::finished, this, &CRemoteDlg::OnStudyFinished);
    m_study->open();
}

// Codes that arrive with no dialog, or after one code was already shown, are dropped, so only the
// first code of each learning counts.
void CRemoteDlg::OnRemoteKey(intptr_t code) {
    if (!m_study || m_study->CodeShown()) return;
    // The dispatcher stored the code under the key being learned, and byte 0 with it.
    m_known.set(0);
    m_known.set(size_t(m_learningKey));
    m_study->ShowCode(int(code));
}

// Only a rejected dialog (Cancel or closing the window) tells the device to stop learning; an
// accepted one already got its code. Either way, the learned key is cleared.
void CRemoteDlg::OnStudyFinished(int result) {
    if (result != QDialog::Accepted) {
        m_context.Cmd().EndRemoteLearning();
    }
    m_learningKey = 0;
}

// Any table byte never read, learned or loaded counts as unknown. With no unknown bytes the write
// goes ahead without asking; otherwise the user decides.
bool CRemoteDlg::ConfirmUnknownBytes() {
    std::bitset<kRemoteKeyTableSize> unknown = ~m_known;
    if (unknown.none()) return true;
    return m_context.Ask(Pick("提示", "Notice"),
                         Pick("部分遥控键码未从机器读取，将以0写入。继续吗？",
                              "Some key codes were never read from the device and will be "
                              "written as zeros. Continue?"));
}

// Sends the whole table the host holds, after the connection check and the unknown-byte question.
void CRemoteDlg::Apply() {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedLinkText(), kInfoMs);
        return;
    }
    if (!ConfirmUnknownBytes()) return;
    m_context.Home().SendRemoteKeyTable();
    m_context.ShowInfo(Pick("遥控器键码保存成功!", "Save successed !"), kInfoMs);
}

// Loading needs a link because a loaded table is sent to the device at once.
void CRemoteDlg::LoadFile() {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedLinkText(), kInfoMs);
        return;
    }
    QString path = m_chooseFile ? m_chooseFile(false) : QString();
    if (path.isEmpty()) return;
    // Whatever extension was picked, the .remo file of that name is the one opened.
    path = ForceRemoExtension(path);
    const QString failed = QStringLiteral("载入遥控文件失败");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, Pick("载入遥控文件", "Load file"),
                             Pick("无法打开文件：\n%1", "Can't open file:\n%1").arg(path));
        m_context.ShowInfo(failed, kInfoMs);
        return;
    }
    // One byte more than a table tells a longer file apart from a whole one.
    const QByteArray bytes = file.read(kRemoteKeyTableSize + 1);
    // An empty file, or one longer than a table, is refused. A shorter file only replaces the
    // leading bytes; for example, a 10-byte file changes bytes 0..9 and leaves the rest as the
    // host held it.
    if (bytes.isEmpty() || bytes.size() > kRemoteKeyTableSize) {
        m_context.ShowInfo(failed, kInfoMs);
        return;
    }
    auto table = m_context.Home().RemoteKeyTable();
    for (int i = 0; i < bytes.size(); ++i) {
        table[size_t(i)] = uint8_t(bytes[i]);
        // Loaded bytes count as known from now on.
        m_known.set(size_t(i));
    }
    // The merged table is stored in the host and sent to the device before the success notice.
    m_context.Home().SetRemoteKeyTable(table);
    m_context.Home().SendRemoteKeyTable();
    m_context.ShowInfo(QStringLiteral("载入遥控文件成功"), kInfoMs);
}

void CRemoteDlg::SaveFile() {
    if (!m_context.IsConnected()) {
        m_context.ShowInfo(NeedLinkText(), kInfoMs);
        return;
    }
    const QString chosen = m_chooseFile ? m_chooseFile(true) : QString();
    if (chosen.isEmpty()) return;
    const QString path = ForceRemoExtension(chosen);
    // The save dialog asked about the name it showed; a forced name is another file.
    if (path != chosen && QFileInfo::exists(path) &&
        !m_context.Ask(Pick("提示", "Notice"),
                       Pick("文件 %1 已存在，要替换它吗？", "%1 already exists. Replace it?")
                           .arg(QFileInfo(path).fileName())))
        return;
    // Asked only after the file name is settled, so declining leaves any existing file untouched.
    if (!ConfirmUnknownBytes()) return;
    const auto table = m_context.Home().RemoteKeyTable();
    QFile file(path);
    // Truncate so that an older, longer file leaves no tail. A short write counts as a failure,
    // and the warning shows QFile's error code.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(table.data()), kRemoteKeyTableSize) !=
            kRemoteKeyTableSize) {
        QMessageBox::warning(
            this, QStringLiteral("Can't write to file"),
            QStringLiteral("Errcode=%1,Can't write to file:\n%2\nProbaby it is write protected.")
                .arg(int(file.error()))
                .arg(path));
        m_context.ShowInfo(QStringLiteral("保存遥控文件失败"), kInfoMs);
        return;
    }
    m_context.ShowInfo(QStringLiteral("保存遥控文件成功"), kInfoMs);
}

} // namespace fenno
