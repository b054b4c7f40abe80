#include "kit/toolbar_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyleOption>

#include <initializer_list>

namespace zt7 {

namespace {

struct Picture
{
    QStyle::StandardPixmap picture;
    const char *image; // the file name in Qt's style images, before "-SIZE.png"
    // The SIZEs of the files: the side of a picture, the height of a horizontal extension arrow,
    // the width of a vertical one.
    std::initializer_list<int> sizes;
    // The style gives the images' own sizes (the extension arrows, which are not square), not
    // SIZE by SIZE.
    bool imageSizes = false;
};

// The images the style shows for each picture, in the sizes it has them.
const Picture pictures[] = {
    {QStyle::SP_ArrowBack, "left", {16, 32, 128}},
    {QStyle::SP_ArrowForward, "right", {16, 32, 128}},
    {QStyle::SP_ArrowUp, "up", {16, 32, 128}},
    {QStyle::SP_ArrowDown, "down", {16, 32, 128}},
    {QStyle::SP_BrowserReload, "refresh", {24, 32}},
    {QStyle::SP_ComputerIcon, "computer", {16}},
    {QStyle::SP_DialogDiscardButton, "standardbutton-delete", {16, 32, 128}},
    {QStyle::SP_DialogResetButton, "standardbutton-clear", {16, 32, 128}},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", {16, 32, 128}},
    {QStyle::SP_DirIcon, "dirclosed", {16, 32, 128}},
    {QStyle::SP_DriveCDIcon, "cdr", {16, 32, 128}},
    {QStyle::SP_DriveDVDIcon, "dvd", {16, 32, 128}},
    {QStyle::SP_DriveHDIcon, "harddrive", {16}},
    {QStyle::SP_DriveNetIcon, "networkdrive", {16}},
    {QStyle::SP_FileDialogContentsView, "filecontents", {16, 32, 128}},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", {16, 32, 128}},
    {QStyle::SP_FileDialogListView, "viewlist", {16, 32, 128}},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", {16, 32, 128}},
    {QStyle::SP_FileIcon, "file", {16, 32, 128}},
    {QStyle::SP_MediaPlay, "media-play", {16, 32}},
    {QStyle::SP_MediaSeekForward, "media-seek-forward", {16, 32}},
    {QStyle::SP_MediaStop, "media-stop", {16, 32}},
    {QStyle::SP_MediaVolume, "media-volume", {16}},
    {QStyle::SP_TrashIcon, "trash", {16, 32, 128}},
};

// The size of the image the style's icon shows for a request: the smallest whose area covers
// the area asked for, else the largest (the later of two of the same area). All the images are
// of ratio 1, so the style chooses by the size in device pixels alone, whatever the screen's.
QSize best_size(const QList<QSize> &sizes, const QSize &size)
{
    const int wanted = size.width() * size.height();
    QSize covering;
    QSize largest;
    for (const QSize &s : sizes) {
        const int area = s.width() * s.height();
        if (area >= wanted && (!covering.isValid() || area <= covering.width() * covering.height()))
            covering = s;
        if (!largest.isValid() || area >= largest.width() * largest.height())
            largest = s;
    }
    return covering.isValid() ? covering : largest;
}

// The size that image is drawn at: its own, fitted into the request where it is larger.
QSize drawn_size(const QList<QSize> &sizes, const QSize &size)
{
    QSize drawn = best_size(sizes, size);
    if (drawn.width() > size.width() || drawn.height() > size.height())
        drawn.scale(size, Qt::KeepAspectRatio);
    return drawn;
}

// The images of one picture, each read with its format named (QIcon::addFile() would look
// through the icon engine plugins for one that reads PNG first, a few milliseconds at the first
// toolbar of every start) and only when a draw needs it: a toolbar button shows one size, and
// the 128-pixel images cost more to decode than the sizes it shows.
//
// The images read are held as a plain pixmap icon, which picks the size and draws the disabled
// form as the style's own icon does. A draw answered from some of the images reads first the one
// the style's icon would choose from all of them; the held icon, choosing by the same rule from
// fewer, comes to the same one.
class PictureEngine : public QIconEngine
{
public:
    explicit PictureEngine(const Picture &picture) : picture_(picture) {}

    QIconEngine *clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("zt7.toolbar"); }
    // The sizes the style gives, in every mode.
    QList<QSize> availableSizes(QIcon::Mode = QIcon::Normal, QIcon::State = QIcon::Off) override
    {
        if (picture_.imageSizes)
            return allImages().availableSizes();
        QList<QSize> sizes;
        for (const int size : picture_.sizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    // Found from the sizes, not asked of the held icon: a QIcon asks its images for the size
    // times the program's device pixel ratio, where this size is in device pixels already.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return drawn_size(availableSizes(), size);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return imagesFor(size).pixmap(size, 1.0, mode, state);
    }
    // `size` is in device pixels already: the pixmap is the one of that size at ratio 1, and the
    // QIcon that asked sets the ratio it is drawn at.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return (scale == 1.0 ? imagesFor(size) : allImages()).pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        if (ratio == 1.0) {
            // The held icon fits the image chosen for the rectangle into it, then draws the
            // image chosen for the size it fitted (the same one where a QIcon, which fits the
            // rectangle before it asks, is drawing).
            imagesFor(rect.size());
            imagesFor(drawn_size(availableSizes(), rect.size()));
        } else {
            allImages();
        }
        icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    // The held icon with the image read that it chooses for `size`, where the file sizes tell
    // which one that is; else with all the images read.
    const QIcon &imagesFor(const QSize &size)
    {
        if (picture_.imageSizes || size.isEmpty())
            return allImages();
        read(best_size(availableSizes(), size).width());
        return icon_;
    }
    const QIcon &allImages()
    {
        for (const int side : picture_.sizes)
            read(side);
        return icon_;
    }
    // Reads the image of that SIZE into the held icon, the first time only.
    void read(int side)
    {
        if (read_.contains(side))
            return;
        read_.append(side);
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(picture_.image))
                                .arg(side),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon_.addPixmap(QPixmap::fromImage(image));
    }

    Picture picture_;
    QIcon icon_;
    QList<int> read_; // the SIZEs read into icon_, whether or not their file held an image
};

// The arrows of a toolbar's extension button, which every toolbar asks the style for when it is
// built.
const Picture extensionRight = {
    QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", {8, 16, 32}, true};
const Picture extensionLeft = {
    QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h-rtl", {8, 16, 32}, true};
const Picture extensionDown = {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", {5, 10, 20}, true};

} // namespace

ToolbarStyle::ToolbarStyle(QStyle *base) : QProxyStyle(base) {}

QIcon ToolbarStyle::standardIcon(StandardPixmap picture, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // Laid out right to left as the common style decides it: by the option, else the program.
    const bool rightToLeft =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    switch (picture) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new PictureEngine(rightToLeft ? extensionLeft : extensionRight));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new PictureEngine(extensionDown));
    default:
        return QProxyStyle::standardIcon(picture, option, widget);
    }
}

QIcon toolbar_icon(QStyle::StandardPixmap picture)
{
    for (const Picture &p : pictures) {
        if (p.picture == picture)
            return QIcon(new PictureEngine(p));
    }
    return QApplication::style()->standardIcon(picture);
}

} // namespace zt7
