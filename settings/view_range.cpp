// The visible range: validity check and the distortion-free correction.
#include <cmath>

#include "platform/userdialog.h"
#include "settings/u_vtr_settings.h"

tGlobalSet tVtrSettings::ApplyDistortionFree(tGlobalSet set) const {
  // Written as "not less" so that a NaN bound fails too.
  if (!(set.xmin < set.xmax) || !(set.ymin < set.ymax)) {
    UserDialog().ShowMessage(
        "*Eingabefehler*",
        "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende Maximalwert",
        tDlgIcon::Error);
    return set;
  }
  // A minimised window has no picture to match; the range stays for the next size.
  if (set.DrawResX == 0 || set.DrawResY == 0) return set;
  const double resX = set.DrawResX;
  const double resY = set.DrawResY;
  tGlobalSet r = set;
  // The free bound moves so that one unit takes the same pixels on both axes;
  // the order of divisions is part of the result's last bits.
  switch (set.DistortionFree) {
    case 0: r.xmin = set.xmax - resX / (resY / (set.ymax - set.ymin)); break;
    case 1: r.xmax = set.xmin + resX / (resY / (set.ymax - set.ymin)); break;
    case 2: r.ymin = set.ymax - resY / (resX / (set.xmax - set.xmin)); break;
    case 3: r.ymax = set.ymin + resY / (resX / (set.xmax - set.xmin)); break;
    default: break;
  }
  // Extreme ranges can overflow to an infinite bound or round to an empty
  // range; neither may reach the drawing, so the range is kept.
  bool usable = std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) && std::isfinite(r.ymax) &&
                r.xmin < r.xmax && r.ymin < r.ymax;
  return usable ? r : set;
}
