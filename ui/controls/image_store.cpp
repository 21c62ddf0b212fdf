/*
 * Resolves an image number to a PNG from the Qt resources, else to a drawn button face; m_id stays
 * 0 when neither exists, which isNull reports.
 */
#include "ui/controls/image_store.h"

#include "ui/controls/control_art.h"

#include <QFile>

namespace fenno {

bool CGdiPlusBitmap::load(int imageId) {
    m_id = 0;
    m_file = QImage();
    const QString path = QStringLiteral(":/png/%1.png").arg(imageId);
    if (QFile::exists(path) && m_file.load(path)) {
        m_id = imageId;
        return true;
    }
    if (art::Lookup(imageId).kind == art::ArtInfo::Kind::ButtonFace) {
        m_id = imageId;
        return true;
    }
    return false;
}

QImage CGdiPlusBitmap::image(QSize size, qreal dpr) const {
    if (m_id == 0) return {};
    // A loaded PNG is returned as it is, ignoring size and dpr.
    if (!m_file.isNull()) return m_file;
    return art::ButtonFace(m_id, size, dpr);
}

} // namespace fenno
