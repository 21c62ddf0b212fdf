/*
 * Builds the network dialog: an address field whose validator allows only dotted IPv4 text, a red
 * error label, and connect and cancel buttons; a port field and a scan button are created but
 * hidden. The fields are filled from the settings. TryConnect reads them, runs the before-connect
 * hook and the device's TCP connect; on result 1 it saves the address and port, closes the dialog
 * and emits connected, and on any other result it shows the error code. A language switch only
 * changes the language used for later error text.
 */
#include "app/network_dialog.h"

#include "app/app_settings.h"
#include "app/ui_text.h"
#include "link/tcp_link.h"
#include "protocol/device.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace fenno {

QString ConnectErrorText(int language, int code) {
    return PickText(language, "错误%1，请确认IP地址和端口号正确!", "Connect failed. Error %1")
        .arg(code);
}

CDialogIP::CDialogIP(AppSettings& settings, Device& device, int language, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_device(device), m_language(language) {
    PaintBackground(this);

    m_addressLabel = new QLabel(this);
    SetControlId(m_addressLabel, 1005);
    m_address = new QLineEdit(this);
    SetControlId(m_address, 1242);
    // Each part is 0–199, 200–249 or 250–255, with at most three dots and an optional last part,
    // so partial input such as "192.168." passes while typing, whereas "256" or a fifth part is
    // refused.
    static const QRegularExpression kDotted(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$"));
    m_address->setValidator(new QRegularExpressionValidator(kDotted, m_address));
    m_address->setMinimumWidth(170);

    m_error = new QLabel(this);
    SetControlId(m_error, 1006);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_error->setPalette(red);
    m_error->setWordWrap(true);
    m_error->setMinimumHeight(34);

    // The port, its label, the scan button and their frame exist but are not offered.
    m_group = new QGroupBox(this);
    SetControlId(m_group, 1008);
    m_portLabel = new QLabel(QStringLiteral("通信端口："), this);
    SetControlId(m_portLabel, 1007);
    m_port = new QLineEdit(this);
    SetControlId(m_port, 1039);
    // Up to five digits, so 99999 can be typed; TryConnect replaces any port that is 0, above
    // 65535 or unparsable with the default.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression("^\\d{0,5}$"), m_port));
    m_scan = new QPushButton(QStringLiteral("扫描网段"), this);
    SetControlId(m_scan, 3);
    // Though hidden, m_port is still filled from the settings and read by TryConnect, so the saved
    // port is the one used.
    for (QWidget* w : {static_cast<QWidget*>(m_group), static_cast<QWidget*>(m_portLabel),
                       static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_scan)})
        w->hide();

    m_connect = new QPushButton(this);
    SetControlId(m_connect, 1);
    // As the default button, Connect is pressed by Enter in the address field.
    m_connect->setDefault(true);
    m_cancel = new QPushButton(this);
    SetControlId(m_cancel, 2);
    connect(m_connect, &QPushButton::clicked, this, [this] { TryConnect(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The label names the field for screen readers, in whichever language it shows.
    m_addressLabel->setBuddy(m_address);
    m_portLabel->setBuddy(m_port);
    auto* row = new QHBoxLayout;
    row->addWidget(m_addressLabel);
    row->addWidget(m_address, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connect);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    layout->addLayout(row);
    layout->addWidget(m_error);
    layout->addLayout(buttons);

    // The template's own captions, in Chinese; the language tables replace them.
    setWindowTitle(QStringLiteral("网络连接"));
    m_addressLabel->setText(QStringLiteral("机器IP地址："));
    m_connect->setText(QStringLiteral("尝试连接"));
    m_cancel->setText(QStringLiteral("取消"));
    RefreshFromStore();
}

void CDialogIP::ApplyLanguage(int language) {
    // The captions come from the language tables (template 521); the error text is built here.
    m_language = language;
}

// An empty saved address falls back to the default device address; the error is cleared so a stale
// message does not reappear.
void CDialogIP::RefreshFromStore() {
    m_port->setText(QString::number(m_settings.IpPort()));
    QString address = m_settings.IpAddress();
    m_address->setText(address.isEmpty() ? QString::fromLatin1(kDefaultDeviceAddress) : address);
    m_error->clear();
}

// Shows the address that failed, not the saved one, so the user can correct it.
void CDialogIP::ShowFailedAttempt(const QString& address, int code) {
    m_address->setText(address);
    m_error->setText(ConnectErrorText(m_language, code));
}

QString CDialogIP::ErrorText() const {
    return m_error->text();
}

// The wait cursor covers both the hook and the connect call and is restored before either outcome
// is handled.
int CDialogIP::TryConnect() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_beforeConnect) m_beforeConnect();
    QString address = m_address->text().trimmed();
    bool ok = false;
    uint port = m_port->text().toUInt(&ok);
    // E.g. "70000" parses but exceeds 0xFFFF, and "" fails to parse; both use kDefaultDevicePort.
    if (!ok || port == 0 || port > 0xFFFF) port = kDefaultDevicePort;
    int r = m_device.ConnectTcp(address.toStdString(), uint16_t(port));
    QApplication::restoreOverrideCursor();
    if (r == 1) {
        // Settings are written only on success, with the port actually used rather than the typed
        // text.
        m_settings.SetIp(address, uint16_t(port));
        m_error->clear();
        // accept comes before the signal, so the dialog is already closed when connected's
        // handlers run.
        accept();
        emit connected();
        return 1;
    }
    m_error->setText(ConnectErrorText(m_language, r));
    return r;
}

} // namespace fenno
