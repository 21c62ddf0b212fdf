/*
 * Forwards store, command, state and home-control access to the Device, and routes shell services
 * to optional hooks. Each service answers with nothing, null, false or an empty string when its
 * hook is unset. The link flags and the output channel are kept here and are stored before their
 * hook hears of them.
 */
#include "ui/page/page_context.h"

#include "link/debug_output.h"
#include "protocol/device.h"

#include <algorithm>

namespace fenno {

PageContext::PageContext(Device& dev, const DeviceSignals& events, PageHooks hooks)
    : m_dev(dev), m_events(events), m_hooks(std::move(hooks)) {}

const ParamStore& PageContext::Store() const {
    return m_dev.Store();
}
Commands& PageContext::Cmd() {
    return m_dev.Cmd();
}
const DeviceState& PageContext::State() const {
    return m_dev.State();
}
HomeControl& PageContext::Home() {
    return m_dev.Home();
}
bool PageContext::IsConnected() const {
    return m_dev.IsConnected();
}

void PageContext::SetLinks(const LinkFlags& flags) {
    m_links = flags;
    // A failed write keeps the flags for this run; only developers hear of it.
    if (m_hooks.saveLinkFlags && !m_hooks.saveLinkFlags(flags)) DebugOutput("保存失败");
}

void PageContext::SetOutputChannel(int channel) {
    // The stored value and the hook both get the clamped channel, so 9 becomes 7 and -2 becomes 0.
    m_outputChannel = std::clamp(channel, 0, 7);
    if (m_hooks.outputChannelChanged) m_hooks.outputChannelChanged(m_outputChannel);
}

void PageContext::ShowInfo(const QString& text, int ms) const {
    if (m_hooks.showInfo) m_hooks.showInfo(text, ms);
}
void PageContext::OpenPage(int id, int arg) const {
    if (m_hooks.openPage) m_hooks.openPage(id, arg);
}
QWidget* PageContext::OpenTool(int id, int arg) const {
    // Without an openTool hook no window is opened and the caller gets null.
    return m_hooks.openTool ? m_hooks.openTool(id, arg) : nullptr;
}
bool PageContext::Ask(const QString& title, const QString& text) const {
    // An unset hook answers false, the same as No.
    return m_hooks.ask && m_hooks.ask(title, text);
}
QString PageContext::ChooseFile(bool save, const QString& title, const QString& filters,
                                QString* selectedFilter) const {
    // Without a chooseFile hook the answer is empty, the same as a cancelled choice, and
    // *selectedFilter is left untouched.
    return m_hooks.chooseFile ? m_hooks.chooseFile(save, title, filters, selectedFilter)
                              : QString();
}
void PageContext::ApplyCaptions(QWidget* window, int templateId) const {
    if (m_hooks.applyCaptions) m_hooks.applyCaptions(window, templateId);
}

} // namespace fenno
