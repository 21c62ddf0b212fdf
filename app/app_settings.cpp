/*
 * Reads and writes the per-user INI settings: the language, the three link flags packed into the
 * "QtOption" byte record, the ribbon look, up to ten recent files, and the network address and
 * port. Each setter syncs at once, and each getter falls back to a default when the stored value
 * is missing, malformed or out of range.
 */
#include "app/app_settings.h"

#include "link/tcp_link.h"

namespace fenno {
namespace {

constexpr char kLanguageKey[] = "language";
constexpr char kQtOptionKey[] = "QtOption";
constexpr char kLookKey[] = "ApplicationLook";
constexpr char kIpAddrKey[] = "IPAddr";
constexpr char kIpPortKey[] = "IPPort";
constexpr char kRecentGroup[] = "Recent File List";

// Keys are one-based: index 0 gives "File1".
QString RecentKey(int i) {
    return QStringLiteral("File%1").arg(i + 1);
}

} // namespace

AppSettings::AppSettings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, kAppKey, QStringLiteral("fenno")) {}

int AppSettings::Language() const {
    bool ok = false;
    int v = m_settings.value(kLanguageKey, 0).toInt(&ok);
    // A non-number, or a value such as 2, reads as 0.
    return ok && (v == 0 || v == 1) ? v : 0;
}

void AppSettings::SetLanguage(int language) {
    m_settings.setValue(kLanguageKey, language);
    m_settings.sync();
}

LinkFlags AppSettings::QtOption() const {
    QVariant v = m_settings.value(kQtOptionKey);
    // A value that is not a byte array gives the defaults without being parsed.
    if (v.typeId() != QMetaType::QByteArray) return kDefaultLinkFlags;
    const QByteArray bytes = v.toByteArray();
    const auto flags = LinkFlagsFromQtOption(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    // The parser gives nothing for a record it rejects, and the defaults then apply.
    return flags.value_or(kDefaultLinkFlags);
}

QByteArray AppSettings::EncodeQtOption(const LinkFlags& flags) {
    const auto record = QtOptionFromLinkFlags(flags);
    return QByteArray(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
}

void AppSettings::SetQtOption(const LinkFlags& flags) {
    m_settings.setValue(kQtOptionKey, EncodeQtOption(flags));
    m_settings.sync();
}

int AppSettings::ApplicationLook() const {
    bool ok = false;
    int v = m_settings.value(kLookKey, kApplicationLook).toInt(&ok);
    return ok ? v : kApplicationLook;
}

void AppSettings::SetApplicationLook(int look) {
    m_settings.setValue(kLookKey, look);
    m_settings.sync();
}

QStringList AppSettings::RecentFiles() const {
    QStringList list;
    m_settings.beginGroup(kRecentGroup);
    for (int i = 0; i < kRecentFileCount; ++i) {
        QString path = m_settings.value(RecentKey(i)).toString();
        // Empty keys and repeated paths are skipped, so gaps or duplicates in the file never reach
        // the menu.
        if (!path.isEmpty() && !list.contains(path)) list << path;
    }
    m_settings.endGroup();
    return list;
}

void AppSettings::AddRecentFile(const QString& path) {
    if (path.isEmpty()) return;
    QStringList list = RecentFiles();
    // Re-adding a path moves it to the front: [a, b, c] plus b becomes [b, a, c].
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentFileCount)
        list.removeLast();
    m_settings.beginGroup(kRecentGroup);
    // An empty key removes every key in the current group, so stale entries past the new length
    // are gone before the list is rewritten from File1 on.
    m_settings.remove(QString());
    for (int i = 0; i < list.size(); ++i)
        m_settings.setValue(RecentKey(i), list[i]);
    m_settings.endGroup();
    m_settings.sync();
}

QString AppSettings::IpAddress() const {
    return m_settings.value(kIpAddrKey).toString();
}

uint16_t AppSettings::IpPort() const {
    bool ok = false;
    uint v = m_settings.value(kIpPortKey, kDefaultDevicePort).toUInt(&ok);
    // Zero, anything above 65535 or a non-number falls back to the default port.
    return ok && v > 0 && v <= 0xFFFF ? uint16_t(v) : kDefaultDevicePort;
}

void AppSettings::SetIp(const QString& address, uint16_t port) {
    m_settings.setValue(kIpAddrKey, address);
    m_settings.setValue(kIpPortKey, port);
    m_settings.sync();
}

} // namespace fenno
