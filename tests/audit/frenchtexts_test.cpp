// The French texts of the program, read from its sources: before ":", ";",
// "?" and "!" a no-break space, never an ordinary one, never none. The texts
// the program was given to show exactly as they are (tests/data/given_texts.txt)
// keep their ordinary spaces; every text written here follows the rule.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr QChar kNoBreak(0x00A0);

struct Literal {
    QString file;
    int line = 0;
    QString text; // adjacent literals joined, escapes read, line ends as \n
};

// Reads the escapes of a C++ string literal's body.
QString Unescaped(QStringView body) {
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != u'\\' || i + 1 == body.size()) {
            text += c;
            continue;
        }
        const QChar e = body[++i];
        if (e == u'n')
            text += u'\n';
        else if (e == u'r')
            text += u'\r';
        else if (e == u't')
            text += u'\t';
        else if (e == u'u' && i + 4 < body.size()) {
            text += QChar(body.mid(i + 1, 4).toString().toUShort(nullptr, 16));
            i += 4;
        } else
            text += e;
    }
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// Every string literal of a C++ source, comments and character literals
// left out; literals that follow one another with only blanks between are
// one text, as the compiler joins them.
std::vector<Literal> Literals(const QString& file, const QString& source) {
    std::vector<Literal> found;
    bool joining = false;
    int line = 1;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') ++line;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (source.mid(i, 2) == QLatin1String("//")) {
            i = source.indexOf(u'\n', i);
            if (i < 0) break;
            continue;
        }
        if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            line += source.mid(i, end < 0 ? n - i : end - i).count(u'\n');
            if (end < 0) break;
            i = end + 2;
            continue;
        }
        // A literal, with its prefix: "...", u"...", R"delim(...)delim".
        qsizetype start = i;
        while (start < n && (source[start] == u'u' || source[start] == u'8' || source[start] == u'L' ||
                             source[start] == u'U'))
            ++start;
        const bool identifierBefore = i > 0 && (source[i - 1].isLetterOrNumber() || source[i - 1] == u'_');
        const bool raw =
            !identifierBefore && start + 1 < n && source[start] == u'R' && source[start + 1] == u'"';
        const bool plain = !identifierBefore && start < n && source[start] == u'"';
        if (raw || plain) {
            QString body;
            qsizetype end;
            if (raw) {
                const qsizetype open = source.indexOf(u'(', start + 2);
                const QString close = u')' + source.mid(start + 2, open - start - 2) + u'"';
                end = source.indexOf(close, open);
                body = source.mid(open + 1, end - open - 1);
                end += close.size();
            } else {
                end = start + 1;
                while (end < n && source[end] != u'"' && source[end] != u'\n')
                    end += source[end] == u'\\' ? 2 : 1;
                body = source.mid(start + 1, end - start - 1);
                ++end;
            }
            const QString text = raw ? body : Unescaped(body);
            if (joining)
                found.back().text += text;
            else
                found.push_back({file, line, text});
            line += source.mid(i, end - i).count(u'\n');
            joining = true;
            i = end;
            continue;
        }
        joining = false;
        if (c == u'\'' && !(i > 0 && source[i - 1].isDigit())) { // a character, not a digit separator
            qsizetype end = i + 1;
            while (end < n && source[end] != u'\'' && source[end] != u'\n')
                end += source[end] == u'\\' ? 2 : 1;
            i = end + 1;
            continue;
        }
        ++i;
    }
    return found;
}

// A text in French: a French letter or word, and nothing of a style sheet,
// a script, a query, a pattern or a developer's English note.
bool IsFrenchText(const QString& text) {
    static const QRegularExpression french(
        QStringLiteral("[àâçéèêëîïôûùœ]|(?:^|[^\\w'])(le|la|les|de|des|du|un|une|est|sont|ce|ces|cette|vous|"
                       "pas|et|dans|pour|sur|avec|sans|au|aux|[ldnsj]'\\w+|fichiers?|dossiers?|images?|"
                       "projets?|conversion|impossible|illisible)(?=$|[^\\w])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression other(
        QStringLiteral(
            "[{}=]|&[a-z]+;|\\bfunction\\b|\\(\\?|\\\\d|\\b(SELECT|INSERT|UPDATE|DELETE|ATTACH)\\b|"
            "\\b(no|not|the|of|is|are)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    return text.contains(french) && !text.contains(other);
}

struct Fault {
    QString where;
    QString fragment; // the line of the text that holds the sign
};

// Each ":", ";", "?" and "!" of a French text that is not after a no-break
// space: after an ordinary space, or right after a word and before a blank
// or the end. A sign named between quotes (« : ») is not punctuation.
std::vector<Fault> Faults(const Literal& literal) {
    std::vector<Fault> faults;
    const QString& s = literal.text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!QStringView(u":;?!").contains(s[i])) continue;
        const QChar before = i > 0 ? s[i - 1] : QChar();
        const QChar after = i + 1 < s.size() ? s[i + 1] : QChar();
        const QChar afterNext = i + 2 < s.size() ? s[i + 2] : QChar();
        if ((after == u' ' || after == kNoBreak) && afterNext == u'»') continue;
        if (before == kNoBreak) continue;
        const bool spaceBefore = before == u' ' || i == 0;
        const bool glued =
            (before.isLetterOrNumber() || before == u'»' || before == u')' || before == u'%') &&
            (after.isNull() || after.isSpace());
        if (!spaceBefore && !glued) continue;
        const qsizetype from = s.lastIndexOf(u'\n', i) + 1;
        const qsizetype to = s.indexOf(u'\n', i);
        faults.push_back({literal.file + u':' + QString::number(literal.line),
                          s.mid(from, (to < 0 ? s.size() : to) - from).trimmed()});
    }
    return faults;
}

QSet<QString> GivenTexts() {
    QFile file(QStringLiteral(VELLUMO_TEST_DATA "/given_texts.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> given;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(u'#')) given.insert(text);
    }
    return given;
}

std::vector<Literal> ProgramLiterals() {
    std::vector<Literal> all;
    QDirIterator it(QStringLiteral(VELLUMO_SOURCES), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QString name = file.fileName().mid(QStringLiteral(VELLUMO_SOURCES).size() + 1);
        for (Literal& literal : Literals(name, QString::fromUtf8(file.readAll())))
            all.push_back(std::move(literal));
    }
    return all;
}

} // namespace

TEST(FrenchTexts, SignsFollowANoBreakSpaceExceptInTheGivenTexts) {
    const QSet<QString> given = GivenTexts();
    QSet<QString> used;
    QStringList faults;
    int french = 0;
    for (const Literal& literal : ProgramLiterals()) {
        if (!IsFrenchText(literal.text)) continue;
        ++french;
        for (const Fault& fault : Faults(literal)) {
            if (given.contains(fault.fragment))
                used.insert(fault.fragment);
            else
                faults << fault.where + QStringLiteral(": ") + fault.fragment;
        }
    }
    EXPECT_GT(french, 500); // the reader found the program's texts
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts:\n" << qPrintable(faults.join(u'\n'));
    // A given text that no longer needs its exception has left the program.
    QSet<QString> left = given;
    QStringList unused = left.subtract(used).values();
    unused.sort();
    EXPECT_TRUE(unused.isEmpty()) << "no longer in the program:\n" << qPrintable(unused.join(u'\n'));
}

// Wordings a teacher stumbles on, each with what the program says instead:
// none is left in a text of the program, however its literals are split.
TEST(FrenchTexts, SayWhatATeacherReadsAtOnce) {
    const struct {
        const char* stumble;
        const char* instead;
    } wordings[] = {
        {"n'a pas été lu ni", "n'a été ni lu ni"},
        {"n'est pas un vrai dossier du dossier de travail",
         "n'est pas un vrai sous-dossier du dossier de travail"},
        {"caractère nul", "un caractère interdit, invisible à l'écran"},
        {"pas pu être ouvert ni créé", "n'a pu être ni ouvert ni créé"},
        {"pas pu être créé ni ouvert", "n'a pu être ni créé ni ouvert"},
        {"un dossier de son chemin manqu",
         "son chemin passe par un fichier ou un lien là où il faut un dossier"},
        {"Le dossier temporaire n'existe pas", "Le dossier temporaire où extraire la sauvegarde"},
        // One refusal, one wording.
        {"Rien n'y a été écrit\u00A0: remplacez-le", "Rien n'y a été lu ni écrit\u00A0: remplacez-le"},
        // No tool she does not know by name.
        {"ffprobe n'a", "sa vérification n'a pas abouti"},
        {"ffmpeg n'a", "la durée du fichier obtenu n'a pas été indiquée"},
        // A plural set, a plural sentence.
        {"Le fichier de ces objets", "Les fichiers de ces objets"},
    };
    const std::vector<Literal> literals = ProgramLiterals();
    for (const auto& w : wordings) {
        const QString stumble = QString::fromUtf8(w.stumble), instead = QString::fromUtf8(w.instead);
        QStringList left;
        bool said = false;
        for (const Literal& literal : literals) {
            if (literal.text.contains(stumble)) left << literal.file + u':' + QString::number(literal.line);
            said = said || literal.text.contains(instead);
        }
        EXPECT_TRUE(left.isEmpty()) << w.stumble << " in:\n" << qPrintable(left.join(u'\n'));
        EXPECT_TRUE(said) << w.instead;
    }
}

// The reader itself, on a small source: joined literals, escapes, raw
// strings, comments and characters, and each kind of sign.
TEST(FrenchTexts, TheReaderFindsEachFault) {
    const QString source = QStringLiteral(
        "// \"Le fichier : ignoré\" in a comment\n"
        "char c = '\"'; auto a = QStringLiteral(\"Le dossier de travail \"\n"
        "    \"est vide : rien\"); /* \"une image ?\" */\n"
        "auto b = u\"Le fichier\\u00A0: copié\"; auto r = R\"x(Les images; \"à\" voir)x\";\n"
        "auto d = \"Le titre ne peut pas contenir « : ».\"; auto e = \"h2 { color: red; } de\";\n"
        "auto f = \"Souhaitez-vous enregistrer le projet !\\r\\nOui\";\n");
    const std::vector<Literal> literals = Literals(QStringLiteral("essai.cpp"), source);
    QStringList texts;
    for (const Literal& l : literals)
        texts << QString::number(l.line) + u' ' + l.text;
    EXPECT_EQ(texts, QStringList({QStringLiteral("2 Le dossier de travail est vide : rien"),
                                  QStringLiteral("4 Le fichier\u00A0: copié"),
                                  QStringLiteral("4 Les images; \"à\" voir"),
                                  QStringLiteral("5 Le titre ne peut pas contenir « : »."),
                                  QStringLiteral("5 h2 { color: red; } de"),
                                  QStringLiteral("6 Souhaitez-vous enregistrer le projet !\nOui")}))
        << qPrintable(texts.join(u'\n'));
    QStringList found;
    for (const Literal& l : literals)
        if (IsFrenchText(l.text))
            for (const Fault& f : Faults(l))
                found << f.where + u' ' + f.fragment;
    EXPECT_EQ(found, QStringList({QStringLiteral("essai.cpp:2 Le dossier de travail est vide : rien"),
                                  QStringLiteral("essai.cpp:4 Les images; \"à\" voir"),
                                  QStringLiteral("essai.cpp:6 Souhaitez-vous enregistrer le projet !")}))
        << qPrintable(found.join(u'\n'));
}
