/*
 * Shows a modal, borderless-close "synchronising" dialog with a busy progress bar while a
 * whole-device job runs. Only the owner can close it through Finish; otherwise a 30-second timer
 * that starts on first show closes it as rejected and emits timedOut.
 */
#include "app/sync_dialog.h"

#include "app/ui_text.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace fenno {

CSynDlg::CSynDlg(int language, const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(PickText(language, "同步过程", "Synchronize"));
    // Only a title hint is requested, so the title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    PaintBackground(this);
    setCursor(Qt::WaitCursor);

    m_text = new QLabel(text.isEmpty() ? PickText(language, "当前正在与机器同步数据,请稍候......",
                                                  "Please wait a moment……")
                                       : text,
                        this);
    SetControlId(m_text, 1218);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, 1217);
    // A range of 0..0 makes the bar show a busy indicator instead of a value.
    m_progress->setRange(0, 0); // marquee
    m_progress->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    setFixedSize(360, 130);

    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // done runs before timedOut is emitted, so listeners find the dialog already closed.
        done(QDialog::Rejected);
        emit timedOut();
    });
}

QString CSynDlg::Text() const {
    return m_text->text();
}

void CSynDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A second show while the timer is still running does not restart it.
    if (!m_timeout.isActive()) m_timeout.start();
}

// Esc and closing are ignored; the dialog closes only through Finish or its own timeout.
void CSynDlg::reject() {}

void CSynDlg::Finish() {
    m_timeout.stop();
    done(QDialog::Accepted);
}

QString SyncTimeoutText() {
    return QStringLiteral("发生错误，与设备数据同步超时……");
}

} // namespace fenno
