/*
 * Finds image files under the program folder and turns them into Qt images and icons. A missing
 * file yields a null image or icon instead of an error, so callers test for null.
 */
#include "app/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <map>

#include "program/shell_state.h"

namespace quendo::app {

namespace {
QString find_case_insensitive(const QString& folder, const QString& file_name) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    if (dir.exists(file_name)) return dir.filePath(file_name);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(file_name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}
}  // namespace

QImage load_bitmap_resource(const QString& name) {
    // The folder is joined without a separator, so program_folder must already end in one.
    QString path =
        find_case_insensitive(QString::fromStdString(program_folder) + "bitmaps", name + ".bmp");
    if (path.isEmpty()) return {};
    QImage image(path);
    return image;
}

QIcon toolbar_icon(const QString& strip, int index) {
    // Kept for the whole run. A failed load is stored too, so a missing strip is not searched for
    // again.
    static std::map<QString, QImage> strips;
    auto it = strips.find(strip);
    if (it == strips.end()) it = strips.emplace(strip, load_bitmap_resource(strip)).first;
    const QImage& image = it->second;
    constexpr int w = 16, h = 15;
    // A strip 64 pixels wide holds cells 0 to 3: index 3 needs 64 and passes, index 4 needs 80 and
    // gives a null icon.
    if (image.isNull() || (index + 1) * w > image.width()) return {};
    QImage cell = image.copy(index * w, 0, w, h).convertToFormat(QImage::Format_ARGB32);
    const QRgb background = qRgb(192, 192, 192);
    for (int y = 0; y < cell.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        // The mask leaves alpha out of the comparison; writing 0 makes the pixel fully
        // transparent.
        for (int x = 0; x < cell.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (background & 0xFFFFFF)) line[x] = 0;
    }
    return QIcon(QPixmap::fromImage(cell));
}

QIcon program_icon() {
    QString folder = QString::fromStdString(program_folder) + "icons/";
    if (QFileInfo::exists(folder + "quendo.png")) return QIcon(folder + "quendo.png");
    if (QFileInfo::exists(folder + "icon128.ico")) return QIcon(folder + "icon128.ico");
    return {};
}

}  // namespace quendo::app
