/*
 * Shows the modal wait dialog for a plug job: a looping progress bar, a status text that the owner
 * recolours and changes, and an abort button. Three timers drive it: a step timer advances the
 * bar, a single-shot timeout cancels the job and closes the dialog, and a finish timer closes it
 * after Finish. Every way of cancelling, whether timeout or abort, emits cancelRequested with the
 * kind and arguments the dialog was built with.
 */
#include "app/wait_dialog.h"

#include "app/ui_text.h"
#include "ui/controls/control_id.h"
#include "ui/controls/page_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace fenno {
namespace {
constexpr int kProgressStep = 10;
}

CWaitDlg::CWaitDlg(const QString& text, int kind, uint8_t arg1, uint8_t arg2, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_arg1(arg1), m_arg2(arg2) {
    setWindowTitle(QStringLiteral("请稍等……"));
    setModal(true);
    PaintBackground(this);
    setCursor(Qt::WaitCursor);

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, 1217);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    m_text = new QLabel(this);
    SetControlId(m_text, 1218);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    SetText(text);
    // Applies whatever m_colour holds before any SetTextColour call, so the label starts in the
    // dialog's default colour.
    SetTextColour(m_colour);

    m_abort = new QPushButton(QStringLiteral("强行中止"), this);
    SetControlId(m_abort, 3);
    connect(m_abort, &QPushButton::clicked, this, &CWaitDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(380, 150);

    m_step.setInterval(kStepMs);
    connect(&m_step, &QTimer::timeout, this, [this] {
        // Example: 90 + 10 gives 100, which is shown; the next tick gives 110, which exceeds 100
        // and wraps to 0.
        int v = m_progress->value() + kProgressStep;
        m_progress->setValue(v > m_progress->maximum() ? 0 : v);
    });
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // The cancel is emitted before the dialog closes and before timedOut, so the device cancel
        // goes out ahead of the timeout message.
        emit cancelRequested(m_kind, m_arg1, m_arg2);
        StopTimers();
        done(QDialog::Rejected);
        emit timedOut();
    });
    m_finish.setSingleShot(true);
    connect(&m_finish, &QTimer::timeout, this, [this] {
        StopTimers();
        done(QDialog::Accepted);
    });
    m_step.start();
    m_timeout.start();
}

QString CWaitDlg::Text() const {
    return m_text->text();
}
int CWaitDlg::Progress() const {
    return m_progress->value();
}

void CWaitDlg::StopTimers() {
    m_step.stop();
    m_timeout.stop();
}

void CWaitDlg::RestartTimers() {
    m_step.start(kStepMs);
    // A restart uses kRestartTimeoutMs, not the constructor's kTimeoutMs.
    m_timeout.start(kRestartTimeoutMs);
}

void CWaitDlg::SetText(const QString& text) {
    m_text->setText(text);
}

void CWaitDlg::SetTextColour(const QColor& colour) {
    m_colour = colour;
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_text->setPalette(pal);
}

void CWaitDlg::Finish(int ms) {
    StopTimers();
    // A zero or negative time closes the dialog at once. Otherwise the bar is shown full and the
    // dialog closes after ms, and an abort during that time cancels nothing.
    if (ms <= 0) {
        done(QDialog::Accepted);
        return;
    }
    m_progress->setValue(m_progress->maximum());
    m_finish.start(ms);
}

void CWaitDlg::reject() {
    StopTimers();
    // A job that already finished only closes early; there is nothing left to cancel.
    const bool finished = m_finish.isActive();
    m_finish.stop();
    if (!finished) emit cancelRequested(m_kind, m_arg1, m_arg2);
    // Always closes as rejected, even when the job had already finished.
    done(QDialog::Rejected);
}

QString WaitTimeoutText() {
    return QStringLiteral("发生错误，操作超时……");
}

} // namespace fenno
