/*
 * Keeps one XML key file per plug node in a folder under the documents location, and reads or
 * changes single attributes of its Key elements. Each call builds the path from the node number
 * with KeyDirectory and loads the whole file with LoadDocument, which caps its size and decodes it
 * unless it is UTF-8. It then checks that the markup is well formed before looking anything up. An
 * update changes one attribute in the loaded document and writes the full text back through
 * SaveBytes, which replaces the file in one step. Between calls only the documents folder and the
 * failure callback are kept, so every call reads the file again.
 */
#include "home/key_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <optional>

namespace fenno {

namespace {

// Callers pass nullptr when they do not want the message, so every helper reports its errors
// through this.
void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

// The parsed text, plus what a save needs to write the file back in the shape it was read.
struct LoadedDocument {
    XmlDocument doc;
    QByteArray bom;          // a UTF-8 byte-order mark goes back where it was
    bool transcoded = false; // decoded from another encoding: saved as UTF-8 from now on
};

// An empty optional means the bytes are UTF-8 and are parsed as they are. A Named encoding can
// give a decoder that Qt does not know, so the caller checks isValid.
std::optional<QStringDecoder> DecoderFor(const XmlSourceEncoding& enc) {
    // Stateless: a character cut off at the end of the file counts as an error.
    constexpr auto kFlags = QStringConverter::Flag::Stateless;
    switch (enc.encoding) {
    case XmlEncoding::Utf8:
        return std::nullopt;
    case XmlEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, kFlags);
    case XmlEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, kFlags);
    case XmlEncoding::Utf32LE:
        return QStringDecoder(QStringConverter::Utf32LE, kFlags);
    case XmlEncoding::Utf32BE:
        return QStringDecoder(QStringConverter::Utf32BE, kFlags);
    case XmlEncoding::Named:
        return QStringDecoder(enc.name.c_str(), kFlags);
    }
    // An enum value that the switch does not list is treated like UTF-8.
    return std::nullopt;
}

// On failure the error is set and out may be partly filled. The byte-order mark is cut off in
// every encoding before the text is parsed.
bool LoadDocument(const QString& path, LoadedDocument* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Asking for one byte past the limit is enough to tell a file that is too large from one that
    // fits exactly, without reading all of a huge file.
    const QByteArray bytes = file.read(kMaxKeyFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A file of exactly kMaxKeyFileBytes still passes.
    if (bytes.size() > kMaxKeyFileBytes) {
        SetError(error, QStringLiteral("%1 is too large for a key file").arg(path));
        return false;
    }

    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    const XmlSourceEncoding enc = DetectXmlEncoding(raw);
    const qsizetype bomLength = qsizetype(enc.bomLength);
    std::optional<QStringDecoder> decoder = DecoderFor(enc);
    if (!decoder) {
        // UTF-8 goes through untouched, invalid sequences included, so that an update
        // rewrites nothing but the one value.
        out->bom = bytes.left(bomLength);
        // The mark is stored in out->bom so that UpdateKeyAttribute can put it back in front of
        // the saved text.
        out->doc = XmlDocument(std::string(raw.substr(size_t(bomLength))));
        out->transcoded = false;
        return true;
    }
    if (!decoder->isValid()) {
        SetError(error, QStringLiteral("%1 uses the unknown encoding %2")
                            .arg(path, QString::fromStdString(enc.name)));
        return false;
    }
    // Decoding starts after the mark, which DetectXmlEncoding has already measured in raw bytes.
    const QString text = decoder->decode(QByteArrayView(bytes).sliced(bomLength));
    // UTF-16 input passes lone surrogates straight through; they would not survive a save.
    if (decoder->hasError() || !QStringView(text).isValidUtf16()) {
        SetError(error, QStringLiteral("%1 is not valid in its own encoding").arg(path));
        return false;
    }
    // The old mark belonged to the old encoding, and the text is saved as UTF-8 from now on, so no
    // mark is written back.
    out->bom.clear();
    out->doc = XmlDocument(text.toStdString());
    out->transcoded = true;
    return true;
}

// LoadDocument accepts any text. This adds the well-formedness check so that lookups never run on
// broken markup, and XmlReasonText puts the parser's reasons into the message.
bool LoadWellFormed(const QString& path, LoadedDocument* out, QString* error) {
    if (!LoadDocument(path, out, error)) return false;
    if (!out->doc.WellFormed()) {
        SetError(error, QStringLiteral("%1 is not well formed (%2)")
                            .arg(path, QString::fromStdString(XmlReasonText(out->doc.Reasons()))));
        return false;
    }
    return true;
}

bool SaveBytes(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes beside the target and renames over it, so a failure anywhere keeps the
    // previous file whole. Unbuffered, because a buffered short write (a full disk, a size
    // limit) is flushed at commit without being noticed and the cut file replaces the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        SetError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A short count means only part of the data reached the temporary file; cancelWriting drops it
    // so that commit never renames it over the target.
    if (file.write(bytes) != bytes.size()) {
        SetError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    // The rename happens here, so a failed commit still leaves the old file in place.
    if (!file.commit()) {
        SetError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

// An empty documentsDir means the standard Documents location, which is looked up again on each
// call.
KeyFiles::KeyFiles(QString documentsDir) : m_documentsDir(std::move(documentsDir)) {}

// The folder is created on each call, and mkpath succeeds when it already exists. After a failed
// mkpath the callback is told, but a non-empty path is still returned, and the caller's own file
// operation then reports the error.
QString KeyFiles::KeyDirectory() const {
    const QString base = m_documentsDir.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : m_documentsDir;
    // Without a documents folder there is no sensible place; an empty path makes every file
    // operation fail instead of writing under the file-system root.
    QString dir = base.isEmpty() ? QString() : QDir::cleanPath(base + "/Fenno/Plug");
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        if (m_onDirFailure) m_onDirFailure(QString::fromUtf8(kKeyDirFailedText));
    }
    return dir;
}

// For example, node 5 gives "<dir>/5.xml". An empty path is returned when there is no folder.
QString KeyFiles::KeyFilePath(int node) const {
    const QString dir = KeyDirectory();
    if (dir.isEmpty()) return {};
    return dir + '/' + QString::number(node) + QStringLiteral(".xml");
}

// A directory with the file's name does not count, because isFile is false for it.
bool KeyFiles::KeyFileExists(int node) const {
    const QString path = KeyFilePath(node);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Writes the NewKeyFileText template, replacing any file already at the path.
bool KeyFiles::CreateKeyFile(int node, QString* error) const {
    return SaveBytes(KeyFilePath(node), QByteArray::fromStdString(NewKeyFileText()), error);
}

// *keys changes only on success, and it keeps the record order, duplicates and any Index values
// that ReadKeyRecords returns; the pages do their own filtering. keys may be null.
bool KeyFiles::ReadKeys(int node, QList<KeyEntry>* keys, QString* error) const {
    LoadedDocument loaded;
    if (!LoadWellFormed(KeyFilePath(node), &loaded, error)) return false;
    QList<KeyEntry> result;
    for (const KeyRecord& r : ReadKeyRecords(loaded.doc))
        result.push_back({r.index, QString::fromStdString(r.name), r.status});
    if (keys) *keys = std::move(result);
    return true;
}

// Returns an empty string for a file that cannot be read, for a missing Index k, and for an empty
// Name alike, with no way to tell them apart.
QString KeyFiles::GetKeyName(int node, int k) const {
    LoadedDocument loaded;
    if (!LoadWellFormed(KeyFilePath(node), &loaded, nullptr)) return {};
    const int el = FindKeyElement(loaded.doc, k);
    return el < 0 ? QString() : QString::fromStdString(loaded.doc.Attribute(el, "Name"));
}

bool KeyFiles::SetKeyName(int node, int k, const QString& name, QString* error) const {
    return UpdateKeyAttribute(node, k, "Name", name.toStdString(), error);
}

// The status is stored as decimal text, so 0 becomes "0".
bool KeyFiles::SetKeyStatus(int node, int k, int status, QString* error) const {
    return UpdateKeyAttribute(node, k, "Status", std::to_string(status), error);
}

// Load, change and save are one pass over the whole file. The saved bytes are the mark kept at
// load time followed by the document text.
bool KeyFiles::UpdateKeyAttribute(int node, int k, std::string_view attribute,
                                  const std::string& value, QString* error) const {
    const QString path = KeyFilePath(node);
    LoadedDocument loaded;
    if (!LoadWellFormed(path, &loaded, error)) return false;
    const int el = FindKeyElement(loaded.doc, k);
    if (el < 0) {
        SetError(error, QStringLiteral("%1 has no Key with Index %2").arg(path).arg(k));
        return false;
    }
    loaded.doc.SetAttribute(el, attribute, value);
    // The saved bytes are UTF-8, so the declaration has to say so; otherwise the next load would
    // read them in the old encoding.
    if (loaded.transcoded) loaded.doc.SetDeclaredEncodingUtf8();
    const std::string& text = loaded.doc.Text();
    return SaveBytes(path, loaded.bom + QByteArray(text.data(), qsizetype(text.size())), error);
}

// A file that is already gone counts as deleted, so deleting twice succeeds.
bool KeyFiles::DeleteKeyFile(int node, QString* error) const {
    const QString path = KeyFilePath(node);
    if (path.isEmpty()) {
        SetError(error, QStringLiteral("no key directory"));
        return false;
    }
    QFile file(path);
    if (file.remove()) return true;
    const QFileInfo info(path);
    // Success only when nothing is left at the path; a dangling link makes exists() false, but it
    // still counts as present.
    if (!info.exists() && !info.isSymLink()) return true;
    SetError(error, QStringLiteral("cannot delete %1: %2").arg(path, file.errorString()));
    return false;
}

// Removes every file under the key folder, including hidden and system files in subfolders, and
// leaves the folders themselves. It keeps going after a failure and reports all failed paths,
// joined by ", ".
bool KeyFiles::DeleteAllKeyFiles(QString* error) const {
    const QString dir = KeyDirectory();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        SetError(error, QStringLiteral("no key directory %1").arg(dir));
        return false;
    }
    // Symbolic links are removed as links; linked directories are not entered.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList failed;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFile::remove(path)) failed << path;
    }
    if (!failed.isEmpty()) {
        SetError(error, QStringLiteral("cannot delete %1").arg(failed.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

} // namespace fenno
