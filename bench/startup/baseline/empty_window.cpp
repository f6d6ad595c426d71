// An empty window and nothing else: writes "PAINTED" on standard error once its first frame has
// been painted and handed to the display, as the client writes its first-frame timing line.
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

bool painted = false;

class Empty final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x16, 0x16, 0x18));
    painted = true;
  }
};

// The frame is flushed to the display by the handling of the event that painted it: once the
// outermost event handler returns after a paint, the frame has been presented.
class App final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    if (--depth_ == 0 && painted && !reported_) {
      reported_ = true;
      std::fputs("PAINTED\n", stderr);
      std::fflush(stderr);
    }
    return handled;
  }

 private:
  int depth_ = 0;
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  App app(argc, argv);
  Empty window;
  window.resize(1440, 900);
  window.show();
  return QApplication::exec();
}
