#include "app/main_view.h"

#include <QFrame>
#include <QPainter>

#include "settings/settings.h"

namespace quendo::app {

namespace {
// A sunken client edge around the background colour, as the board view has.
class CBackgroundView : public QFrame {
  public:
    explicit CBackgroundView(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setMinimumSize(200, 150);
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            const RgbColour& c = display_colours.background;
            p.fillRect(contentsRect(), QColor(c.red, c.green, c.blue));
        }
        QFrame::paintEvent(event);
    }
};
}  // namespace

QWidget* create_main_view(QWidget* parent) {
    return new CBackgroundView(parent);
}

}  // namespace quendo::app
