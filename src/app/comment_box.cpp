#include "app/comment_box.h"

#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace quendo::app {

namespace {
QPointer<QWidget> box_view;
QRect box_rect;
}  // namespace

void create_comment_box(QWidget* view) {
    box_view = view;
}

void place_comment_box(const QRect& box) {
    box_rect = box;
}

void refresh_comments_dc(QPainter& painter, const QRect& box) {
    (void)painter;
    box_rect = box;
}

void refresh_comments() {
    if (box_view) box_view->update(box_rect.adjusted(0, 0, 1, 1));
}

void hide_comment_edit() {}

bool comment_box_hit(int x, int y) {
    return box_rect.contains(x, y);
}

}  // namespace quendo::app
