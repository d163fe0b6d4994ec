// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// An opaque picture stretched to the item's size on each axis. It is scaled
// at the item's size in device pixels, so it stays sharp on dense screens.
// Both pictures start hidden, so each is read from the program's resources
// only when first needed, not at start-up.
class PictureItem : public QWidget {
    Q_OBJECT

public:
    // The name is what a screen reader calls the picture.
    PictureItem(const QString &name, const QString &resource, QWidget *parent);

    const QImage &picture() const;
    // What the item paints: the picture at its size in device pixels.
    QPixmap scaledPicture() const;

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString resource_;
    mutable QImage picture_;
    mutable QPixmap scaled_;
};
