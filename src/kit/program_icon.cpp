#include "kit/program_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace zt7 {

QIcon program_icon()
{
    // Read once, at start-up, where the application and the main window both ask for it: the six
    // images are read with their format named, so that no image plugin is loaded to guess it.
    // Never destroyed: its pixmaps must not outlive the application object at exit.
    static const QIcon *const icon = [] {
        auto *built = new QIcon;
        // The sizes the build draws (ZT7_ICON_SIZES in the top CMakeLists.txt).
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/zt7remote.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                built->addPixmap(QPixmap::fromImage(image));
        }
        return built;
    }();
    return *icon;
}

} // namespace zt7
