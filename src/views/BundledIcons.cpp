/*
 * Draws every picture at run time with QPainter on transparent pixmaps. The folder, drive and page
 * shapes are drawn in 16-unit coordinates on a Canvas that scales them to the size asked for, and
 * CrossOut draws a red cross over them for deleted entries. TreeFolderIcon puts 16- and 32-pixel
 * versions into one QIcon. MarkBoxPixmap draws its check box directly in pixels, without scaling.
 */
#include "BundledIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace tamsire::views {

namespace {

// A new QPixmap's contents are undefined, so it is filled transparent to keep the corners
// see-through.
QPixmap Blank(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws in a 16-unit square scaled to the pixmap, so one drawing serves 16 and 32 pixels.
struct Canvas {
    QPixmap pixmap;
    QPainter painter;
    // pixmap is declared before painter, so it exists before the painter opens on it. Example:
    // size 32 gives scale 2, so the point (3,4) lands at pixel (6,8).
    explicit Canvas(int size) : pixmap(Blank(size, size)), painter(&pixmap) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
    }
    // Painting is ended before the pixmap is returned, so the copy carries every stroke.
    QPixmap Take() {
        painter.end();
        return pixmap;
    }
};

// The cross spans 3..13 across and 4..14 down, covering the body of a folder or page.
void CrossOut(QPainter& p) {
    p.setPen(QPen(QColor(220, 0, 0), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 4), QPointF(13, 14));
    p.drawLine(QPointF(13, 4), QPointF(3, 14));
}

// The back path draws the tab and rear panel. The front panel is a plain rectangle when closed.
// When open it is a quadrilateral whose top edge, at y 7.5, runs from 3.5 to 15.5, sloping to a
// bottom edge that runs from 1 to 13.5.
void DrawFolder(QPainter& p, bool open) {
    const QColor edge(160, 120, 20), back(230, 180, 50), front(250, 215, 100);
    p.setPen(QPen(edge, 0.8));
    QPainterPath backPath;
    backPath.moveTo(1, 3.5);
    backPath.lineTo(6, 3.5);
    backPath.lineTo(7.5, 5);
    backPath.lineTo(14.5, 5);
    backPath.lineTo(14.5, 13.5);
    backPath.lineTo(1, 13.5);
    backPath.closeSubpath();
    p.setBrush(back);
    p.drawPath(backPath);
    p.setBrush(front);
    if (open) {
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1, 13.5)}));
    } else {
        p.drawRect(QRectF(1, 6.5, 13.5, 7));
    }
}

// A grey rounded body with a dark slot and a green lamp on the right.
void DrawDrive(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 70), 0.8));
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(QRectF(1, 5, 14, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 150));
    p.drawRect(QRectF(2.5, 9.5, 8, 1));
    p.setBrush(QColor(0, 190, 0));
    p.drawEllipse(QPointF(12.5, 10), 1, 1);
}

// An invalid colour, such as a default QColor(), gives four ruled grey lines instead of a band.
// The polyline marks the folded top-right corner.
void DrawPage(QPainter& p, const QColor& band) {
    p.setPen(QPen(QColor(110, 110, 110), 0.8));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(3, 1), QPointF(10, 1), QPointF(13.5, 4.5), QPointF(13.5, 15), QPointF(3, 15)}));
    p.drawPolyline(QPolygonF({QPointF(10, 1), QPointF(10, 4.5), QPointF(13.5, 4.5)}));
    if (band.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRect(QRectF(4.5, 9, 7.5, 4.5));
    } else {
        p.setPen(QPen(QColor(170, 170, 170), 0.8));
        for (double y : {7.0, 9.0, 11.0, 13.0}) p.drawLine(QPointF(5, y), QPointF(12, y));
    }
}

}  // namespace

QPixmap FolderPixmap(FolderPicture picture, int size) {
    Canvas c(size);
    switch (picture) {
    // Each enum value has its own case, and the deleted pictures add the cross over the matching
    // folder.
    case FolderPicture::Drive: DrawDrive(c.painter); break;
    case FolderPicture::Folder: DrawFolder(c.painter, false); break;
    case FolderPicture::OpenFolder: DrawFolder(c.painter, true); break;
    case FolderPicture::DeletedFolder:
        DrawFolder(c.painter, false);
        CrossOut(c.painter);
        break;
    case FolderPicture::OpenDeletedFolder:
        DrawFolder(c.painter, true);
        CrossOut(c.painter);
        break;
    }
    return c.Take();
}

QPixmap FilePixmap(int size, bool deleted) {
    Canvas c(size);
    DrawPage(c.painter, QColor());
    if (deleted) CrossOut(c.painter);
    return c.Take();
}

// The kind is matched exactly, including case, against six names in order. Example: "image" gets a
// green band, while "Image" falls through to the blank page.
QPixmap FileKindPixmap(const QString& kind, int size) {
    struct Band {
        const char* kind;
        QColor color;
    };
    static const std::array<Band, 6> bands{{
        {"image", QColor(60, 160, 70)},
        {"audio", QColor(150, 80, 190)},
        {"video", QColor(200, 90, 40)},
        {"text", QColor(70, 110, 200)},
        {"package", QColor(150, 110, 60)},
        {"executable", QColor(90, 90, 90)},
    }};
    for (const Band& band : bands) {
        if (kind == QLatin1String(band.kind)) {
            Canvas c(size);
            DrawPage(c.painter, band.color);
            return c.Take();
        }
    }
    return FilePixmap(size, false);
}

QIcon TreeFolderIcon(bool isRoot, bool deleted) {
    QIcon icon;
    // Each size gets both a Normal and a Selected pixmap. The root uses the drive for both, so it
    // does not change when selected.
    for (int size : {16, 32}) {
        if (isRoot) {
            const QPixmap drive = FolderPixmap(FolderPicture::Drive, size);
            icon.addPixmap(drive, QIcon::Normal);
            icon.addPixmap(drive, QIcon::Selected);
        } else {
            icon.addPixmap(FolderPixmap(deleted ? FolderPicture::DeletedFolder : FolderPicture::Folder, size),
                           QIcon::Normal);
            icon.addPixmap(
                FolderPixmap(deleted ? FolderPicture::OpenDeletedFolder : FolderPicture::OpenFolder, size),
                QIcon::Selected);
        }
    }
    return icon;
}

// The box fills pixels 1..12 inside the 14-pixel strip. With a 1-pixel pen, the dotted outline
// drawn at 1,1 with size 11 covers the same 12-pixel square. Mark 1 draws a black tick, mark 2 a
// grey one, and any other value an empty box.
QPixmap MarkBoxPixmap(int mark) {
    QPixmap pixmap = Blank(kMarkBoxWidth, kMarkBoxWidth);
    QPainter p(&pixmap);
    p.fillRect(QRect(1, 1, 12, 12), Qt::white);
    p.setPen(QPen(QColor(210, 0, 0), 1, Qt::DotLine));
    p.drawRect(QRect(1, 1, 11, 11));
    if (mark == 1 || mark == 2) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(mark == 1 ? Qt::black : QColor(150, 150, 150), 2, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 9.5), QPointF(10.5, 4)}));
    }
    p.end();
    return pixmap;
}

}  // namespace tamsire::views
