/*
 * Assembles the JavaScript of an exercise page as one string in memory: the plug-in text, the
 * layout functions, the check functions when the project asks for them, and the feature detection,
 * in that order. The layout and check parts are templates whose numbered markers fill replaces
 * with project values; crlf then gives the result uniform line breaks. The two builders share one
 * implementation, because the shorter overload only supplies the full index list. Object numbering
 * ties the parts together: place values 2i and 2i+1 must belong to the page element numbered i,
 * which carriedPlaces ensures when some objects are left out.
 */
#include "exercise/pagegen/exercisescript.h"

#include "exercise/pagegen/exercisepagetext.h"
#include "shell/webpage.h"

#include <numeric>

namespace vellumo::exercise {

using shell::WritePageFile;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Lines 1 to 62: the palette and the enlarged picture. %1 the entries, %2
// the page width, %3 the width a row may reach.
const char* const kLayoutFunctions = R"JS(function Shuffle(vrs)
    {
        for(var j, x, i = vrs.length; i; j = parseInt(Math.random() * i), x = vrs[--i], vrs[i] = vrs[j], vrs[j] = x);
        return vrs;
    };
function Param_Objets()
    {
    var param_obj = new Array (%1);
    var elem= new Array();
    var formats= new Array();
    var table_text = '';
    var tr_text = '';
    var td_text = '';
    var tmp_width = 0;
    var tmp_height = 0;
    Shuffle(param_obj);
    var begin_tab = '       <table border="0" cellpadding="0" cellspacing="0" width="%2px">';
    var end_tab = '           </td></tr>';
    end_tab += '       </table>';
    var obj_html = '';
    for (var i=0;i<param_obj.length;i++)
        {
        elem = param_obj[i].split('|');
        obj_html = elem[1];
        tmp_width += +elem[2];
        tmp_height = Math.max(tmp_height, +elem[3]);
        if (tmp_width > %3)
            {
            tr_text += begin_tab + '           <tr height="' + tmp_height + 'px">' + td_text + '     </tr></table><br />';
            tmp_width = +elem[2];
            td_text = '';
            }
        td_text += '               <td width="' + elem[2] + '"  align="center" valign="bottom">';
        td_text += '                 ' + obj_html;
        td_text += '               </td>';
        }
    tr_text += begin_tab + '           <tr height="' + tmp_height + 'px">' + td_text + '     </tr></table><br />';
    tmp_width = +elem[2];
    table_text = '<center>' + begin_tab + '           <tr><td>' + tr_text + end_tab + '</center>';
    return table_text;
    }
function lightbox_on(file,div)
    {
   $('#boxcontent').html('<img src='+file+' width=%2px onclick="lightbox_off();">');
   document.getElementById('shadowing').style.display = 'block';
   document.getElementById('box').style.display = 'block';
   document.getElementById('boxcontent').style.display = 'block';
   document.getElementById('boxcontent').style.top = $('#'+div).position().top + $('#image').position().top - $('#'+div).height() / $('#'+div).width() * 350+'px';
    }
function lightbox_off()
    {
   document.getElementById('box').style.display = 'none';
   document.getElementById('boxcontent').style.display = 'none';
   document.getElementById('shadowing').style.display = 'none';
    }
function exit_lightbox()
    {
   if (event.keyCode == 27)
       {
       lightbox_off();
       }
    })JS";

// Lines 63 to 137: the check. %1 and %2 the places, %3 the object count,
// %4 to %8 the result texts.
const char* const kCheckFunctions = R"JS(function RelPosX(obj)
    {
   var img = "#image";
   var img_pos = $( img ).position();
   var obj_pos = $( obj ).position();
   var obj_width = $( obj ).width();
   var position = obj_pos.left - img_pos.left + obj_width/2;
   return position;
    }
function RelPosY(obj)
    {
   var img = "#image";
   var img_pos = $( img ).position();
   var obj_pos = $( obj ).position();
   var obj_height = $( obj ).height();
   var position = obj_pos.top - img_pos.top + obj_height/2;
   return position;
    }
function ObjHeight(obj)
    {
   return $( obj ).height();
    }
   var Resultat = 0;
   var NbrVerif = 0;
   var NbrEssai = 0;
   var ExComplete = 0;
function RelPosObj()
    {
   var coordx= new Array (%1);
   var coordy= new Array (%2);
   var nbrElements = %3;
   var NbrFalse = 0;
   var msg = '';
   var m = 0;
   for (i=0; i<nbrElements; i++)
            {
       m = i;
       var obj = '#objet'+i;
       if (coordx[m*2] != -1)
           {
           if (((RelPosX(obj) < coordx[m*2]) || (RelPosX(obj) > coordx[m*2+1]) || (RelPosY(obj) < coordy[m*2]) || (RelPosY(obj) > coordy[m*2+1])) == true)
               {
               NbrFalse++;
               }
           }
           else
           {
           if ((RelPosY(obj) > -ObjHeight(obj)) == true)
               {
               NbrFalse++;
               }
           }
       }
   if (NbrFalse == 0)
       {
       msg = '%4';
       ExComplete = 1;
       }
       else if (NbrFalse == 1)
       {
       msg = '%5';
       }
       else
       {
       msg = NbrFalse + ' %6';
       }
   Resultat = nbrElements == 0 ? 100 : Math.round((((nbrElements - NbrFalse)/nbrElements * (nbrElements - NbrVerif)/nbrElements)*100)*10)/10;
   if (ExComplete == 0)
       {
       NbrEssai++;
       NbrVerif++;
       if (NbrVerif > nbrElements) {NbrVerif = nbrElements;}
       }
   alert('%7 : ' + Resultat + '%       (%8 : ' + NbrEssai + ')\n' + msg);
    })JS";

// Our own feature detection: the page asks only whether the browser plays
// video and audio, so the global offers just that and its version text.
const char* const kPlatform =
    ";window.Platform=function(a,b,c){var d=b.createElement(\"video\"),e=b.createElement(\"audio\"),"
    "f=function(g){try{return!!(g&&g.canPlayType)}catch(h){return!1}};"
    "return{_version:\"2.7.0\",video:f(d),audio:f(e)}}(this,this.document);";

// CR LF pairs are first reduced to LF, since replacing each LF directly would turn an existing
// "\r\n" into "\r\r\n". The builder calls this after fill, so line breaks inside inserted values
// are converted too.
QString crlf(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out.replace(u'\n', kCrLf);
}

// Replaces %N markers one after the other without reading markers inside
// the values put in.
QString fill(const char* pattern, const QStringList& values) {
    // Decoded as UTF-8 and scanned once from left to right; inserted values go straight to out and
    // are never scanned again, so a result text containing "%1" stays as written.
    QString text = QString::fromUtf8(pattern);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only "%" followed by a digit from 1 to 9 is a marker. The literal percent sign in the
        // result message is followed by a space and so survives. Markers have one digit: "%10"
        // would read as marker 1 followed by "0".
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1].isDigit() && text[i + 1] != u'0') {
            // Marker N takes entry N - 1 of the list; a marker beyond the end of the list yields
            // an empty string. The extra step over i skips the digit.
            out += values.value(text[i + 1].digitValue() - 1);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The places of the objects the page carries, in its order: X (or Y)
// values 2i and 2i+1 of object i. With every object carried, all the
// stored values.
QString carriedPlaces(const QString& stored, const QList<int>& objects, qsizetype count) {
    // Works on the rewritten list, so the pieces split below are the numbers PlaceList kept, not
    // the raw stored text.
    const QString places = PlaceList(stored);
    // Equal counts are taken to mean every object in project order, so the list passes through
    // whole, including values beyond the last object.
    if (objects.size() == count || places.isEmpty()) return places;
    const QStringList values = places.split(u',');
    QStringList carried;
    // With "10,20,30,40,50,60" stored for three objects and indexes 0 and 2 carried, the result is
    // "10,20,50,60": object 2 becomes number 1 on the page. Indexes must not be negative; values
    // past the end of a short list are skipped.
    for (const qsizetype i : objects)
        for (const qsizetype j : {2 * i, 2 * i + 1})
            if (j < values.size()) carried << values[j];
    return carried.join(u',');
}

} // namespace

// The block is plain ASCII on a single line, so it needs no line break conversion.
QString PlatformBlock() {
    return QString::fromLatin1(kPlatform);
}

QString BuildExerciseScript(const ExerciseProject& p, const QString& paramObjList) {
    QList<int> every(p.MobileObjects.size());
    // Three objects give the indexes 0, 1, 2, which sends carriedPlaces down its whole-list
    // branch.
    std::iota(every.begin(), every.end(), 0);
    return BuildExerciseScript(p, paramObjList, every);
}

// The order of objects is the numbering the check uses: entry i of the list is tested against the
// element "#objet" followed by i.
QString BuildExerciseScript(const ExerciseProject& p, const QString& paramObjList,
                            const QList<int>& objects) {
    QString text = crlf(PepPluginBlock()) + kCrLf;
    // A row may reach the page width less 20 pixels: at width 800 the palette starts a new row
    // before the object that would take the sum above 780.
    text += crlf(fill(kLayoutFunctions,
                      {paramObjList, QString::number(p.PageWidth), QString::number(p.PageWidth - 20)})) +
            kCrLf;
    // The comparison is exact and case sensitive; with any other text the script has no RelPosObj
    // function.
    if (p.Verif == QLatin1String("Vrai")) {
        const CheckMessages& m = p.Messages;
        // This counts the project's objects, not those on the page. carriedPlaces compares the two
        // counts to decide whether it must filter, while the script itself gets objects.size().
        const qsizetype count = p.MobileObjects.size();
        // The values must stay in marker order, %1 to %8. The object count drives both the loop
        // and the score: with four objects, one wrong at the first attempt gives 3/4 x 4/4 = 75 %,
        // and all right at the second gives 4/4 x 3/4 = 75 %, since each failed attempt lowers the
        // second factor.
        text += crlf(fill(kCheckFunctions,
                          {carriedPlaces(p.PlacesX, objects, count), carriedPlaces(p.PlacesY, objects, count),
                           QString::number(objects.size()), m.AllCorrect, m.OneWrong, m.SomeWrong,
                           m.ResultWord, m.AttemptsWord})) +
                kCrLf;
    }
    return text + PlatformBlock();
}

bool WriteExerciseScript(const ExerciseProject& project, const shell::HeldFolder& html,
                         const QString& pageBase, const QString& paramObjList, QString* errorText) {
    // The name is checked before it becomes part of a path. On this early return errorText is left
    // untouched, so a caller can get false without a reason.
    if (!html.valid() || !shell::IsPlainVisibleName(pageBase)) return false;
    // Uses the overload without indexes, so the written check covers every movable object of the
    // project; a page carrying fewer needs a script built with its own index list.
    return WritePageFile(html.placeOf(pageBase + QStringLiteral(".js")),
                         BuildExerciseScript(project, paramObjList), errorText);
}

} // namespace vellumo::exercise
