#include "app/main_view.h"

#include <QPainter>
#include <QWidget>

#include "settings/settings.h"

namespace quendo::app {

namespace {
class CBackgroundView : public QWidget {
  public:
    explicit CBackgroundView(QWidget* parent) : QWidget(parent) {
        setMinimumSize(200, 150);
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const RgbColour& c = display_colours.background;
        p.fillRect(rect(), QColor(c.red, c.green, c.blue));
    }
};
}  // namespace

QWidget* create_main_view(QWidget* parent) {
    return new CBackgroundView(parent);
}

}  // namespace quendo::app
