// An empty window and nothing else: writes "PAINTED" on standard error when its first frame is
// painted, as the client writes its first-frame timing line.
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

class Empty final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x16, 0x16, 0x18));
    if (!painted_) {
      painted_ = true;
      std::fputs("PAINTED\n", stderr);
      std::fflush(stderr);
    }
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Empty window;
  window.resize(1440, 900);
  window.show();
  return QApplication::exec();
}
