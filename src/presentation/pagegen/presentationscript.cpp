/*
 * Puts together the JavaScript file that goes with a presentation page. Fixed pieces of script are
 * joined with generated lines that carry the layout numbers, and several pieces start or stop in
 * the middle of a function, so their order can't change. At run time a timer looks for the point
 * nearest the mouse and shows its name, while affiche and cache open and close the zone pop-ups.
 * The script relies on the tables and limits the page defines (noms, coordx, coordy, x1 to y2) and
 * on the page's element ids.
 */
#include "presentation/pagegen/presentationscript.h"

#include "presentation/pagegen/pagetext.h"

namespace vellumo::presentation {

namespace {

// The general layer functions, the globals and the start of the tracking.
const char* const kLayerFunctions = R"JS(function winDim() {
   var w, h;
   if (window.innerWidth) {
      w = window.innerWidth;
      h = window.innerHeight;
   } else if (document.documentElement && document.documentElement.clientWidth) {
      w = document.documentElement.clientWidth;
      h = document.documentElement.clientHeight;
   } else {
      w = document.body.clientWidth;
      h = document.body.clientHeight;
   }
   return {w: w, h: h};
}
function findObj(theObj, theDoc) {
   var i, foundObj = null;
   if (!theDoc) theDoc = document;
   if (theDoc.getElementById) foundObj = theDoc.getElementById(theObj);
   if (!foundObj) foundObj = theDoc[theObj];
   if (!foundObj && theDoc.all) foundObj = theDoc.all[theObj];
   for (i = 0; !foundObj && theDoc.layers && i < theDoc.layers.length; i++)
      foundObj = findObj(theObj, theDoc.layers[i].document);
   return foundObj;
}
function dumpobj(obj) {
   var text = '';
   for (var prop in obj) text += prop + ' = ' + obj[prop] + '-----';
   return text;
}
function showHideLayers() {
   var i, visStr, obj, args = arguments;
   for (i = 0; i < (args.length - 1); i += 2) {
      obj = findObj(args[i]);
      if (obj) {
         visStr = args[i + 1];
         if (visStr == 'show') visStr = 'visible';
         else if (visStr == 'hide') visStr = 'hidden';
         if (obj.style) obj.style.visibility = visStr;
         else obj.visibility = visStr;
      }
   }
}
function showcalq(calque) {
   if (typeof calq == 'undefined') return;
   for (var n = 0; n < calq.length; n++) {
      if (calq[n] == calque) showHideLayers(calq[n], 'show');
      else showHideLayers(calq[n], 'hide');
   }
}
function setLayerTop(calque,y) {
   var obj = findObj(calque);
   if (obj) obj.style.top = y + 'px';
}
function moveLayer(calque,x,y) {
   var obj = findObj(calque);
   if (!obj) return;
   if (obj.style) obj = obj.style;
   obj.top = (y1 + y) + 'px';
   obj.left = (x1 + x) + 'px';
}
function changeLayer(calque,txt) {
   var obj = findObj(calque);
   if (!obj) return;
   if (document.getElementById) {
      obj.innerHTML = '';
      obj.innerHTML = txt;
   } else if (document.layers) {
      obj.document.open();
      obj.document.write('<p class="starstxt">' + txt + '<\/p>');
      obj.document.close();
   }
}
var animtimeid=scrambletimeid=null;
var animflag=0;
var i=0;
var mousx=0;mousy=0;
var objet_on=besti=-2;
var isOpera = (navigator.userAgent.indexOf('Opera') != -1);
var isIE = (navigator.userAgent.indexOf('MSIE') != -1 && !isOpera);
   // init et démarrage
   animtimeid=setTimeout('periodique()',500);
function MouseBouge(e) {
   if (!e) e = window.event;
   if (typeof e.pageX == 'number') {
      mousx = e.pageX;
      mousy = e.pageY;
   } else if (typeof e.clientX == 'number') {
      mousx = e.clientX;
      mousy = e.clientY;
      if (isIE) {
         if (document.documentElement && (document.documentElement.scrollLeft || document.documentElement.scrollTop)) {
            mousx += document.documentElement.scrollLeft;
            mousy += document.documentElement.scrollTop;
         } else if (document.body) {
            mousx += document.body.scrollLeft;
            mousy += document.body.scrollTop;
         }
      }
   }
}
if (document.layers) {
   window.captureEvents(Event.MOUSEMOVE);
   window.onmousemove = MouseBouge;
} else {
   document.onmousemove = MouseBouge;
}
function strip_tags(input, allowed) {
   var keep = ((allowed || '') + '').toLowerCase().match(/<[a-z][a-z0-9]*>/g) || [];
   var tags = /<\/?([a-z][a-z0-9]*)\b[^>]*>/gi;
   var comments = /<!--[\s\S]*?-->|<\?(?:php)?[\s\S]*?\?>/gi;
   return (input + '').replace(comments, '').replace(tags, function (tag, name) {
      return keep.indexOf('<' + name.toLowerCase() + '>') != -1 ? tag : '';
   });
}
function showobjet(numobjet) {
   if (numobjet != objet_on) {
)JS";

// Continues showobjet. The new text goes in before the box is measured, since its size depends on
// it. The box goes 14 pixels below the point, or above it when the point is too near the window's
// bottom: in a window 600 high with a box of 20, a point at 90 gives 104, and one at 590 gives 590
// - 20 - 14 = 556.
const char* const kShowObjectMiddle = R"JS(       changeLayer('nomobjet',noms[numobjet]);
       var box = findObj('nomobjet');
       var LayerHeight = box.offsetHeight;
       var LayerWidth = box.offsetWidth;
       var Rcoordy;
       if (coordy[numobjet] > winDim().h - LayerHeight) Rcoordy = coordy[numobjet] - LayerHeight - 14;
       else Rcoordy = coordy[numobjet] + 14;
       showHideLayers('pointrouge','show','nomobjet','show');
)JS";

// The tracking step and the window sizing, up to the pop-up functions.
const char* const kTracking = R"JS(       objet_on=numobjet;
   }
}
function hideobjet() {
   if (objet_on != -1) {
      showHideLayers('pointrouge','hide','nomobjet','hide');
      objet_on=-1;
   }
}
function periodique() {
   if (animflag != 0) return;
   animflag=1;
   // The point tables stand in the page after this script: until they are
   // read, the step only waits for the next one.
   if (typeof coordx != 'undefined' && mousx > x1 && mousx < x2 && mousy > y1 && mousy < y2) {
      bestdelta=9999;
      for (i = 0; i < coordx.length; i++) {
         deltax=Math.abs(mousx - coordx[i]);
         deltay=Math.abs(mousy - coordy[i]);
         if (deltax + deltay < bestdelta) {
            bestdelta=deltax + deltay;
            besti=i;
         }
      }
      if (bestdelta < 16 && noms[besti] != '') showobjet(besti);
      else hideobjet();
   }
   animtimeid=setTimeout('periodique()',200);
   animflag=0;
}
function resize(w,h) {
   if (parseInt(navigator.appVersion) > 3) {
      if (navigator.appName == 'Netscape') {
         top.outerWidth=w;
         top.outerHeight=h;
      } else {
         top.resizeTo(w,h);
      }
   }
}
function affiche(elem) {
   document.getElementById('voile').style.display='block';
   var ecBlock=document.getElementById(elem);
   ecBlock.style.display='block';
   ecBlock.style.visibility='visible';
)JS";

// Further lines for the body of affiche, which is still open here. Replacing the first div turns
// div3 into divint3, the zone's column entry.
const char* const kShowColumnEntry = R"JS(   document.getElementById('divtitres').style.display='none';
   document.getElementById('divtitres').style.visibility='hidden';
   var entry=elem.replace('div','divint');
   document.getElementById(entry).style.display='block';
   document.getElementById(entry).style.visibility='visible';
)JS";

// The first brace closes affiche, with or without the column lines before it. cache is left open
// for the lines that follow.
const char* const kHidePopup = R"JS(}
function cache(elem) {
   document.getElementById('voile').style.display='none';
   var ecBlock=document.getElementById(elem);
   ecBlock.style.display='none';
   ecBlock.style.visibility='hidden';
)JS";

// Its last line sets img to a name such as img3, which the generated width and height lines after
// it use.
const char* const kHideColumnEntry = R"JS(   document.getElementById('divtitres').style.display='block';
   document.getElementById('divtitres').style.visibility='visible';
   var entry=elem.replace('div','divint');
   document.getElementById(entry).style.display='none';
   document.getElementById(entry).style.visibility='hidden';
   var img=elem.replace('div','img');
)JS";

const char* const kZoomPicture = R"JS(   document.getElementById('img'+img).width=origW*resize;
   document.getElementById('img'+img).height=origH*resize;
)JS";

// Read as UTF-8 because the script pieces hold accented letters.
QString text(const char* source) {
    return QString::fromUtf8(source);
}

} // namespace

// Uses the same ComputePageLayout as the page, so the numbers written here agree with the page's
// style rules and tables for the same project.
QString BuildPresentationScript(const PresentationProject& project) {
    const PageLayout m = ComputePageLayout(project);
    const QString L = QString::number(m.L), T4 = QString::number(m.T + 4);
    const QString W = QString::number(m.W), H = QString::number(m.H);

    QString js = text(kLayerFunctions);
    // moveLayer adds x1 and y1, which the page sets to L and 2, so L is taken off here first. With
    // L at 4, a point at 104, 90 puts the marker's corner at 104 - 11 + 4 = 97 and 90 - 7 + 2 =
    // 85.
    js += QStringLiteral("       moveLayer('pointrouge',coordx[numobjet]-") + QString::number(m.L + 7) +
          QStringLiteral(",coordy[numobjet]-7);\n");
    js += text(kShowObjectMiddle);
    // Centres the name box on the point, again taking off the L that moveLayer adds: a box 60 wide
    // at 104 starts at 104 - 30 - 4 + 4 = 74.
    js += QStringLiteral("       moveLayer('nomobjet',coordx[numobjet]-LayerWidth/2-") + L +
          QStringLiteral(",Rcoordy);\n");
    // Closes showobjet and adds the timer step, which compares horizontal plus vertical distance.
    // From a point at 104, 90 the mouse at 110, 95 is 11 away and shows it; at 114, 97 it is 17
    // away, past the limit of 16, and the name is hidden. objet_on keeps a point already shown
    // from being drawn again.
    js += text(kTracking);
    if (m.columnMode) js += text(kShowColumnEntry);
    js += text(kHidePopup);
    // Closing a pop-up in column mode also undoes Zoom: the box returns to the left and top of its
    // style rule, and the picture to its normal size.
    if (m.columnMode) {
        js += QStringLiteral("   ecBlock.style.left='") + L + QStringLiteral("px';\n");
        js += QStringLiteral("   ecBlock.style.top='") + T4 + QStringLiteral("px';\n");
        js += text(kHideColumnEntry);
        js += QStringLiteral("   document.getElementById(img).width=") + W + QStringLiteral(";\n");
        js += QStringLiteral("   document.getElementById(img).height=") + H + QStringLiteral(";\n");
    }
    // Closes cache in both modes.
    js += QStringLiteral("}\n");
    if (m.columnMode) {
        js += QStringLiteral("function Zoom(img,Xmin,Xmax,Ymin,Ymax) {\n");
        js += QStringLiteral("   var resize=1.5;\n");
        js += QStringLiteral("   var origH=") + H + QStringLiteral(";\n");
        js += QStringLiteral("   var origW=") + W + QStringLiteral(";\n");
        js += text(kZoomPicture);
        // Moves the enlarged box so that the zone's middle lands on the picture's middle. With W
        // at 600, L at 4 and a zone from 100 to 200, that is 300 - 150 * 1.5 + 4 = 79. The sum
        // runs from left to right, so the numbers are added up before 'px' turns the result into
        // text.
        js +=
            QStringLiteral("   document.getElementById('div'+img).style.left=origW/2-(Xmin+Xmax)/2*resize+") +
            L + QStringLiteral("+'px';\n");
        // The same for the height: with H at 400, T4 at 44 and a zone from 50 to 150, the top is
        // 200 - 100 * 1.5 + 44 = 94.
        js +=
            QStringLiteral("   document.getElementById('div'+img).style.top=origH/2-(Ymin+Ymax)/2*resize+") +
            T4 + QStringLiteral("+'px';\n");
        js += QStringLiteral("}\n");
    }
    // The pieces above end their lines with a bare line feed, so one replacement covers them all.
    // It comes before the image map script is appended, which keeps its own line ends.
    js.replace(u'\n', QLatin1String("\r\n"));
    return js + ImageMapScript();
}

} // namespace vellumo::presentation
