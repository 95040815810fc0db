// The visible range: validity check and the distortion-free correction.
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
  const double resX = set.DrawResX;
  const double resY = set.DrawResY;
  // The free bound moves so that one unit takes the same pixels on both axes;
  // the order of divisions is part of the result's last bits.
  switch (set.DistortionFree) {
    case 0: set.xmin = set.xmax - resX / (resY / (set.ymax - set.ymin)); break;
    case 1: set.xmax = set.xmin + resX / (resY / (set.ymax - set.ymin)); break;
    case 2: set.ymin = set.ymax - resY / (resX / (set.xmax - set.xmin)); break;
    case 3: set.ymax = set.ymin + resY / (resX / (set.xmax - set.xmin)); break;
    default: break;
  }
  return set;
}
