/*
 * Holds the browser script that highlights the areas of an image map, and hands it out as one
 * line. On the page, the script looks for img elements of class mapper with a usemap, lays a
 * canvas over them that lets mouse events through, and redraws the polygons when the pointer
 * enters or leaves an area. Class names on the picture set the look: icolorFF0000 and iopacity20
 * fill in red at 0.2, and at 0.4 under the pointer. An area that is no polygon of at least three
 * numeric points stays in the list as null, so that indexes still match.
 */
#include "presentation/pagegen/presentationscript.h"

#include <QStringList>

namespace vellumo::presentation {

namespace {

// Kept readable here and joined into one line when written: every statement
// ends with ";" or a brace, and comments stand on lines of their own (they
// are left out of the line).
const char* const kImageMapSource = R"JS(
(function () {
  var hoverOpacity = 0.4;
  function hasClass(el, name) {
    return (' ' + el.className + ' ').indexOf(' ' + name + ' ') >= 0;
  }
  function classOption(el, prefix, pattern) {
    var found = new RegExp('(?:^|\\s)' + prefix + '(' + pattern + ')(?:\\s|$)').exec(el.className);
    return found ? found[1] : null;
  }
  function findMap(name) {
    var maps = document.getElementsByTagName('map');
    for (var k = 0; k < maps.length; k++) {
      if (maps[k].name == name || maps[k].id == name) {
        return maps[k];
      }
    }
    return null;
  }
  function polygon(area) {
    var shape = (area.getAttribute('shape') || '').toLowerCase();
    if (shape != 'poly' && shape != 'polygon') {
      return null;
    }
    var values = (area.getAttribute('coords') || '').split(',');
    var points = [];
    for (var k = 0; k + 1 < values.length; k += 2) {
      var x = parseFloat(values[k]);
      var y = parseFloat(values[k + 1]);
      if (isNaN(x) || isNaN(y)) {
        return null;
      }
      points.push([x, y]);
    }
    return points.length >= 3 ? points : null;
  }
  function rgba(hex, alpha) {
    return 'rgba(' + parseInt(hex.substr(0, 2), 16) + ',' + parseInt(hex.substr(2, 2), 16) + ',' + parseInt(hex.substr(4, 2), 16) + ',' + alpha + ')';
  }
  function attach(img) {
    var map = findMap(img.getAttribute('usemap').replace(/^#/, ''));
    var canvas = document.createElement('canvas');
    if (!map || !canvas.getContext) {
      return;
    }
    var colour = classOption(img, 'icolor', '[0-9a-fA-F]{6}') || '000000';
    var restOpacity = Math.min(100, parseInt(classOption(img, 'iopacity', '[0-9]{1,3}') || '0', 10)) / 100;
    var border = !hasClass(img, 'noborder');
    var w = img.width;
    var h = img.height;
    canvas.width = w;
    canvas.height = h;
    canvas.className = 'mapper-canvas';
    canvas.style.cssText = 'position:absolute;pointer-events:none;border:0;padding:0;margin:0;left:' + img.offsetLeft + 'px;top:' + img.offsetTop + 'px;width:' + w + 'px;height:' + h + 'px;';
    img.parentNode.insertBefore(canvas, img.nextSibling);
    var ctx = canvas.getContext('2d');
    var areas = map.getElementsByTagName('area');
    var shapes = [];
    for (var k = 0; k < areas.length; k++) {
      shapes.push(polygon(areas[k]));
    }
    function trace(points) {
      ctx.beginPath();
      ctx.moveTo(points[0][0], points[0][1]);
      for (var j = 1; j < points.length; j++) {
        ctx.lineTo(points[j][0], points[j][1]);
      }
      ctx.closePath();
    }
    function draw(hovered) {
      ctx.clearRect(0, 0, w, h);
      for (var j = 0; j < shapes.length; j++) {
        var opacity = j === hovered ? Math.max(hoverOpacity, restOpacity) : restOpacity;
        if (!shapes[j] || opacity <= 0) {
          continue;
        }
        trace(shapes[j]);
        ctx.fillStyle = rgba(colour, opacity);
        ctx.fill();
        if (border && j === hovered) {
          ctx.strokeStyle = rgba(colour, 1);
          ctx.lineWidth = 1;
          ctx.stroke();
        }
      }
    }
    function listen(index) {
      areas[index].addEventListener('mouseover', function () { draw(index); }, false);
      areas[index].addEventListener('mouseout', function () { draw(-1); }, false);
    }
    for (var k2 = 0; k2 < areas.length; k2++) {
      listen(k2);
    }
    draw(-1);
  }
  function start() {
    var imgs = document.getElementsByTagName('img');
    var found = [];
    for (var k = 0; k < imgs.length; k++) {
      if (hasClass(imgs[k], 'mapper') && imgs[k].getAttribute('usemap')) {
        found.push(imgs[k]);
      }
    }
    for (var j = 0; j < found.length; j++) {
      attach(found[j]);
    }
  }
  if (document.readyState == 'loading') {
    document.addEventListener('DOMContentLoaded', start, false);
  } else {
    start();
  }
})();
)JS";

} // namespace

// The line is built on the first call and kept for the later ones; the initialiser of a local
// static runs once, even when several threads call together.
QString ImageMapScript() {
    static const QString line = [] {
        QString joined;
        const QStringList lines = QString::fromUtf8(kImageMapSource).split(u'\n');
        for (const QString& raw : lines) {
            const QString trimmed = raw.trimmed();
            // In the joined line a // comment would swallow all the script after it, so these
            // lines must go. Only a // at the start of a line is caught: one placed behind a
            // statement would stay and cut the script off there.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//"))) continue;
            // Nothing is put between the lines, which is why each statement needs its own ending:
            // "var a = 1" followed by "var b = 2;" would become "var a = 1var b = 2;".
            joined += trimmed;
        }
        return joined;
    }();
    return line;
}

} // namespace vellumo::presentation
