#include "kit/program_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <vector>

namespace zt7 {

const std::vector<QImage> &program_icon_images()
{
    // Read once, where the start-up thread or the first window asks first (a second caller
    // waits for the first): the six images are read with their format named, so that no image
    // plugin is loaded to guess it.
    static const std::vector<QImage> images = [] {
        std::vector<QImage> read;
        // The sizes the build draws (ZT7_ICON_SIZES in the top CMakeLists.txt).
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/zt7remote.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            QImage image = reader.read();
            if (!image.isNull())
                read.push_back(std::move(image));
        }
        return read;
    }();
    return images;
}

QIcon program_icon()
{
    // Never destroyed: its pixmaps must not outlive the application object at exit.
    static const QIcon *const icon = [] {
        auto *built = new QIcon;
        for (const QImage &image : program_icon_images())
            built->addPixmap(QPixmap::fromImage(image));
        return built;
    }();
    return *icon;
}

} // namespace zt7
