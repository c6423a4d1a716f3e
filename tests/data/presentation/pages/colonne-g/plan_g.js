function winDim() {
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
       moveLayer('pointrouge',coordx[numobjet]-221,coordy[numobjet]-7);
       changeLayer('nomobjet',noms[numobjet]);
       var box = findObj('nomobjet');
       var LayerHeight = box.offsetHeight;
       var LayerWidth = box.offsetWidth;
       var Rcoordy;
       if (coordy[numobjet] > winDim().h - LayerHeight) Rcoordy = coordy[numobjet] - LayerHeight - 14;
       else Rcoordy = coordy[numobjet] + 14;
       showHideLayers('pointrouge','show','nomobjet','show');
       moveLayer('nomobjet',coordx[numobjet]-LayerWidth/2-214,Rcoordy);
       objet_on=numobjet;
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
   document.getElementById('divtitres').style.display='none';
   document.getElementById('divtitres').style.visibility='hidden';
   var entry=elem.replace('div','divint');
   document.getElementById(entry).style.display='block';
   document.getElementById(entry).style.visibility='visible';
}
function cache(elem) {
   document.getElementById('voile').style.display='none';
   var ecBlock=document.getElementById(elem);
   ecBlock.style.display='none';
   ecBlock.style.visibility='hidden';
   ecBlock.style.left='214px';
   ecBlock.style.top='44px';
   document.getElementById('divtitres').style.display='block';
   document.getElementById('divtitres').style.visibility='visible';
   var entry=elem.replace('div','divint');
   document.getElementById(entry).style.display='none';
   document.getElementById(entry).style.visibility='hidden';
   var img=elem.replace('div','img');
   document.getElementById(img).width=480;
   document.getElementById(img).height=320;
}
function Zoom(img,Xmin,Xmax,Ymin,Ymax) {
   var resize=1.5;
   var origH=320;
   var origW=480;
   document.getElementById('img'+img).width=origW*resize;
   document.getElementById('img'+img).height=origH*resize;
   document.getElementById('div'+img).style.left=origW/2-(Xmin+Xmax)/2*resize+214+'px';
   document.getElementById('div'+img).style.top=origH/2-(Ymin+Ymax)/2*resize+44+'px';
}
(function () {var hoverOpacity = 0.4;function hasClass(el, name) {return (' ' + el.className + ' ').indexOf(' ' + name + ' ') >= 0;}function classOption(el, prefix, pattern) {var found = new RegExp('(?:^|\\s)' + prefix + '(' + pattern + ')(?:\\s|$)').exec(el.className);return found ? found[1] : null;}function findMap(name) {var maps = document.getElementsByTagName('map');for (var k = 0; k < maps.length; k++) {if (maps[k].name == name || maps[k].id == name) {return maps[k];}}return null;}function polygon(area) {var shape = (area.getAttribute('shape') || '').toLowerCase();if (shape != 'poly' && shape != 'polygon') {return null;}var values = (area.getAttribute('coords') || '').split(',');var points = [];for (var k = 0; k + 1 < values.length; k += 2) {var x = parseFloat(values[k]);var y = parseFloat(values[k + 1]);if (isNaN(x) || isNaN(y)) {return null;}points.push([x, y]);}return points.length >= 3 ? points : null;}function rgba(hex, alpha) {return 'rgba(' + parseInt(hex.substr(0, 2), 16) + ',' + parseInt(hex.substr(2, 2), 16) + ',' + parseInt(hex.substr(4, 2), 16) + ',' + alpha + ')';}function attach(img) {var map = findMap(img.getAttribute('usemap').replace(/^#/, ''));var canvas = document.createElement('canvas');if (!map || !canvas.getContext) {return;}var colour = classOption(img, 'icolor', '[0-9a-fA-F]{6}') || '000000';var restOpacity = Math.min(100, parseInt(classOption(img, 'iopacity', '[0-9]{1,3}') || '0', 10)) / 100;var border = !hasClass(img, 'noborder');var w = img.width;var h = img.height;canvas.width = w;canvas.height = h;canvas.className = 'mapper-canvas';canvas.style.cssText = 'position:absolute;pointer-events:none;border:0;padding:0;margin:0;left:' + img.offsetLeft + 'px;top:' + img.offsetTop + 'px;width:' + w + 'px;height:' + h + 'px;';img.parentNode.insertBefore(canvas, img.nextSibling);var ctx = canvas.getContext('2d');var areas = map.getElementsByTagName('area');var shapes = [];for (var k = 0; k < areas.length; k++) {shapes.push(polygon(areas[k]));}function trace(points) {ctx.beginPath();ctx.moveTo(points[0][0], points[0][1]);for (var j = 1; j < points.length; j++) {ctx.lineTo(points[j][0], points[j][1]);}ctx.closePath();}function draw(hovered) {ctx.clearRect(0, 0, w, h);for (var j = 0; j < shapes.length; j++) {var opacity = j === hovered ? Math.max(hoverOpacity, restOpacity) : restOpacity;if (!shapes[j] || opacity <= 0) {continue;}trace(shapes[j]);ctx.fillStyle = rgba(colour, opacity);ctx.fill();if (border && j === hovered) {ctx.strokeStyle = rgba(colour, 1);ctx.lineWidth = 1;ctx.stroke();}}}function listen(index) {areas[index].addEventListener('mouseover', function () { draw(index); }, false);areas[index].addEventListener('mouseout', function () { draw(-1); }, false);}for (var k2 = 0; k2 < areas.length; k2++) {listen(k2);}draw(-1);}function start() {var imgs = document.getElementsByTagName('img');var found = [];for (var k = 0; k < imgs.length; k++) {if (hasClass(imgs[k], 'mapper') && imgs[k].getAttribute('usemap')) {found.push(imgs[k]);}}for (var j = 0; j < found.length; j++) {attach(found[j]);}}if (document.readyState == 'loading') {document.addEventListener('DOMContentLoaded', start, false);} else {start();}})();
