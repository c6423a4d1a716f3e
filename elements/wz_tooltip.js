/* wz_tooltip.js - tooltips of the Vellumo presentation pages.
 *
 * The pages call Tip(html, OPTION, value, OPTION, value, ...) on mouse-over
 * and UnTip() on mouse-out, with the option names below as bare words. The
 * tip shows the HTML it is given, follows the mouse and stays inside the
 * window. The script is loaded as the first element of the body.
 */
var SHADOW = 'SHADOW';
var PADDING = 'PADDING';
var BGCOLOR = 'BGCOLOR';
var FONTCOLOR = 'FONTCOLOR';
var TITLE = 'TITLE';
var WIDTH = 'WIDTH';

(function () {
    'use strict';

    var defaults = {
        SHADOW: false,
        PADDING: 3,
        BGCOLOR: '#E2E7FF',
        FONTCOLOR: '#000044',
        TITLE: '',
        WIDTH: 0
    };
    // Distance between the mouse and the tip's nearest corner.
    var OFFSET_X = 14;
    var OFFSET_Y = 8;
    // Space kept between the tip and the window's edges.
    var MARGIN = 4;

    var tip = null;
    var titleBar = null;
    var body = null;
    var shown = false;
    var mouseX = 0;
    var mouseY = 0;

    function create() {
        tip = document.createElement('div');
        tip.id = 'WzTtDiV';
        tip.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;z-index:10000;'
            + 'pointer-events:none;box-sizing:border-box;border:1px solid #003399;'
            + 'font-family:Verdana,Geneva,sans-serif;font-size:12px;text-align:left;';
        titleBar = document.createElement('div');
        titleBar.style.cssText = 'padding:2px 4px;background-color:#003399;color:#FFFFFF;'
            + 'font-weight:bold;';
        body = document.createElement('div');
        tip.appendChild(titleBar);
        tip.appendChild(body);
        (document.body || document.documentElement).appendChild(tip);
    }

    function options(args) {
        var opt = {};
        for (var key in defaults) opt[key] = defaults[key];
        for (var i = 1; i + 1 < args.length; i += 2) {
            if (Object.prototype.hasOwnProperty.call(defaults, args[i])) opt[args[i]] = args[i + 1];
        }
        return opt;
    }

    // Puts the tip below and right of the mouse, or on the other side of it
    // where it would leave the window, and never past the top or left edge.
    function place() {
        if (!shown) return;
        var winW = document.documentElement.clientWidth || window.innerWidth;
        var winH = document.documentElement.clientHeight || window.innerHeight;
        var w = tip.offsetWidth;
        var h = tip.offsetHeight;
        var x = mouseX + OFFSET_X;
        var y = mouseY + OFFSET_Y;
        if (x + w > winW - MARGIN) x = mouseX - OFFSET_X - w;
        if (y + h > winH - MARGIN) y = mouseY - OFFSET_Y - h;
        x = Math.max(MARGIN, Math.min(x, winW - MARGIN - w));
        y = Math.max(MARGIN, Math.min(y, winH - MARGIN - h));
        tip.style.left = Math.max(0, x) + 'px';
        tip.style.top = Math.max(0, y) + 'px';
    }

    function track(e) {
        mouseX = e.clientX;
        mouseY = e.clientY;
        place();
    }

    window.Tip = function (html) {
        if (!tip) create();
        var opt = options(arguments);
        var padding = parseInt(opt.PADDING, 10) || 0;
        var width = parseInt(opt.WIDTH, 10) || 0;
        tip.style.backgroundColor = opt.BGCOLOR;
        tip.style.color = opt.FONTCOLOR;
        tip.style.boxShadow = opt.SHADOW ? '5px 5px 4px rgba(0,0,0,0.45)' : 'none';
        tip.style.width = width > 0 ? (width + 2 * padding + 2) + 'px' : 'auto';
        tip.style.maxWidth = (Math.max(100, window.innerWidth - 2 * MARGIN)) + 'px';
        body.style.padding = padding + 'px';
        body.style.color = opt.FONTCOLOR;
        body.innerHTML = String(html);
        titleBar.style.display = opt.TITLE ? 'block' : 'none';
        titleBar.innerHTML = opt.TITLE ? String(opt.TITLE) : '';
        var e = window.event;
        if (e && typeof e.clientX === 'number') {
            mouseX = e.clientX;
            mouseY = e.clientY;
        }
        shown = true;
        place();
        tip.style.visibility = 'visible';
    };

    window.UnTip = function () {
        shown = false;
        if (tip) tip.style.visibility = 'hidden';
    };

    document.addEventListener('mousemove', track, true);
})();
