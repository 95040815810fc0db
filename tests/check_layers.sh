#!/bin/sh
# Every library exports the repository root as its include folder, so the
# compiler cannot see a layer include a layer above it. This check can: each
# folder may include only its own headers and those of the folders below it.
#
#   platform  -
#   kernel    platform
#   console   kernel platform
#   settings  platform
#   graph     console settings kernel platform   (UMain* also dialogs, Qt Widgets)
#   dialogs   graph console settings kernel platform
#   app       everything
#   tests/<folder>, bench, fuzz: not checked (they test across layers)
#
# kernel, console and settings include no Qt header; graph outside UMain* no
# Qt Widgets header. Usage: tests/check_layers.sh [repository root]
root=${1:-.}
status=0

allowed() {
  case $1 in
    platform) echo "platform" ;;
    kernel) echo "kernel platform" ;;
    console) echo "console kernel platform" ;;
    settings) echo "settings platform" ;;
    graph) echo "graph console settings kernel platform" ;;
    graph/UMain) echo "graph dialogs console settings kernel platform" ;;
    dialogs) echo "dialogs graph console settings kernel platform" ;;
    app) echo "app dialogs graph console settings kernel platform" ;;
  esac
}

for folder in platform kernel console settings graph dialogs app; do
  [ -d "$root/$folder" ] || continue
  for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
    [ -f "$file" ] || continue
    layer=$folder
    case $(basename "$file") in UMain*) [ "$folder" = graph ] && layer=graph/UMain ;; esac
    ok=$(allowed "$layer")
    # project headers: #include "folder/name.h"
    for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/[^"]*".*/\1/p' "$file" | sort -u); do
      case " $ok " in
        *" $used "*) ;;
        *) echo "layers: $file includes from $used/ (allowed: $ok)"; status=1 ;;
      esac
    done
    # Qt headers
    qt=$(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" | head -1)
    case $folder in
      platform|kernel|console|settings)
        if [ -n "$qt" ]; then echo "layers: $file includes Qt: $qt"; status=1; fi ;;
      graph)
        if [ "$layer" = graph ] && grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/|QWidget|QMainWindow|QDialog|QApplication|QMessageBox|QPushButton|QLabel|QLineEdit|QComboBox|QCheckBox|QSpinBox|QTableWidget|QTabWidget|QSlider|QGroupBox)' "$file"; then
          echo "layers: $file (graph, not UMain) includes Qt Widgets"; status=1
        fi ;;
    esac
  done
done
[ $status -eq 0 ] && echo "layers: every folder includes only the folders below it"
exit $status
