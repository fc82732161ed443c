/*
 * Paints the shell's pictures in code, so no image files are loaded. Banner and background start
 * from a shared vertical gradient and add their own shapes, the application icon is a small banner
 * with a letter on it, and the tree pictures are drawn on a transparent ground.
 */
#include "MShellImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavo::MShellImages {
namespace {

QPixmap Filled(const QSize& size, const QColor& top, const QColor& bottom) {
    // A painter cannot work on a null pixmap, so a size with either side zero or less becomes 1 x
    // 1; 300 x 0 does too.
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, pixmap.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

}  // namespace

QPixmap Banner(const QSize& size) {
    QPixmap pixmap = Filled(size, QColor(10, 36, 92), QColor(28, 84, 160));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Three rising bars: usage collected, priced and billed.
    const int w = pixmap.width();
    const int h = pixmap.height();
    const QColor bars[] = {QColor(86, 156, 214, 150), QColor(120, 190, 120, 150),
                           QColor(240, 190, 80, 150)};
    for (int i = 0; i < 3; ++i) {
        // The bars take two, three and four sixths of the height in whole pixels: for a height of
        // 190 they are 63, 95 and 126. Spacing and bar width also follow the height, so only the
        // left margin depends on the width.
        const int barHeight = h * (i + 2) / 6;
        painter.setBrush(bars[i]);
        painter.drawRoundedRect(
            QRectF(w * 0.04 + i * h * 0.22, h - barHeight - h * 0.08, h * 0.16, barHeight), 3, 3);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    painter.drawLine(0, h - 2, w, h - 2);
    return pixmap;
}

QPixmap Background(const QSize& size) {
    QPixmap pixmap = Filled(size, QColor(28, 84, 160), QColor(8, 30, 70));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 24), 1));
    // Each line rises at 45 degrees from the bottom edge to the top, moving right by the full
    // height. Starting at minus the height is what covers the upper left corner; at 495 x 293, x
    // runs from -293 to 475 in 33 lines.
    for (int x = -pixmap.height(); x < pixmap.width(); x += 24)
        painter.drawLine(x, pixmap.height(), x + pixmap.height(), 0);
    return pixmap;
}

QPixmap TreePicture(int index) {
    QPixmap pixmap(13, 13);
    // A new pixmap has undefined content; the fill also makes the empty picture for unknown
    // indexes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(96, 72, 0));
    switch (index) {
        case 1:
            painter.setBrush(QColor(255, 214, 64));
            painter.drawRect(0, 2, 5, 2);
            // The outline adds one pixel to each side length, so a width of 12 fills columns 0 to
            // 12, the whole 13.
            painter.drawRect(0, 3, 12, 8);
            break;
        case 2: {
            painter.setBrush(QColor(255, 232, 140));
            painter.drawRect(0, 2, 5, 2);
            // Narrower than the closed folder, leaving room for the flap to slant out to column
            // 12.
            painter.drawRect(0, 3, 10, 8);
            QPainterPath flap;
            flap.moveTo(2, 6);
            flap.lineTo(12, 6);
            flap.lineTo(10, 11);
            flap.lineTo(0, 11);
            flap.closeSubpath();
            painter.setBrush(QColor(255, 204, 40));
            painter.drawPath(flap);
            break;
        }
        case 3:
            painter.setPen(QColor(64, 64, 64));
            painter.setBrush(Qt::white);
            painter.drawRect(2, 0, 8, 12);
            painter.setPen(QColor(0, 0, 160));
            for (int y = 3; y <= 9; y += 2) painter.drawLine(4, y, 8, y);
            break;
        default:
            break;
    }
    return pixmap;
}

QPixmap AppIcon() {
    // At 32 x 32 the banner's bars come out 10, 16 and 21 pixels high, behind the letter.
    QPixmap pixmap = Banner(QSize(32, 32));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font("Arial", 14, QFont::Bold);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "T");
    return pixmap;
}

}  // namespace tavo::MShellImages
