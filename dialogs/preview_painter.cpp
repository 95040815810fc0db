// The preview painter of the dialogs: the main window's drawing class at the
// preview's size.
#include "dialogs/dialog_support.h"
#include "graph/UDrawClass.h"

namespace {

class tDrawClassPainter : public tPreviewPainter {
 public:
  void DrawCurve(const std::string& term, double min, double max, const tGlobalSet& settings,
                 QImage& target) override {
    Drawer.SetSingleFunctionInterval(term, min, max, settings);
    Drawer.Draw(target);
  }
  void DrawRulers(QImage& hor, QImage& ver, QImage& icon) override { Drawer.DrawRulers(hor, ver, icon); }

 private:
  tDrawClass Drawer;
};

}  // namespace

std::unique_ptr<tPreviewPainter> MakeDrawClassPainter() { return std::make_unique<tDrawClassPainter>(); }
