// Converts a 1 MB RTF text of mixed formatting, in the stored form (no CR or
// LF), with the page generator's options (goal: at most 100 ms, a share of
// the page's making the author does not notice); and runs of "<" of growing
// length, whose time must grow as their length (a "<" of the longest run at
// most 1.5 times one of the shortest).

#include "presentation/pagegen/rtf2html.h"
#include "verdict.h"

#include <benchmark/benchmark.h>

using vellumo::presentation::RtfToHtmlConverter;

namespace {

QString mixedRtf(qsizetype size) {
    const QString paragraphs[] = {
        QStringLiteral("\\pard\\f0\\fs20 Le ch\\'e2teau de \\b Versailles\\b0  est \\i magnifique\\i0 , "
                       "\\ul soulign\\'e9\\ulnone  et \\cf1 rouge\\cf0  en \\fs28 grand\\fs20 .\\par "),
        QStringLiteral("\\pard\\qc\\b Titre centr\\'e9\\b0\\par \\pard\\qr \\'c0 droite, c\\'9cur et \\'ab "
                       "guillemets \\'bb\\par "),
        QStringLiteral("\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                       "\\fi-200\\li200 Premier point avec du texte ordinaire\\par {\\pntext\\f1\\'b7\\tab}"
                       "Second point \\cf2 bleu\\cf0\\par "),
        QStringLiteral("\\pard Un paragraphe plus long de texte simple, sans mise en forme particuli\\'e8re, "
                       "comme un auteur en \\'e9crit pour d\\'e9crire une zone de l'image.\\par "),
        QStringLiteral(
            "\\pard x\\super 2\\nosupersub  + \\strike barr\\'e9\\strike0  {\\b\\i group\\'e9}\\par "),
    };
    QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fprq2"
                       "\\fcharset0 Arial;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}}{\\colortbl ;"
                       "\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\viewkind4\\uc1");
    for (int i = 0; rtf.size() < size; ++i)
        rtf += paragraphs[i % std::size(paragraphs)];
    rtf += u'}';
    return rtf;
}

void BM_RtfToHtml(benchmark::State& state) {
    const QString rtf = mixedRtf(1 << 20);
    RtfToHtmlConverter converter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.RtfToHtml(rtf, QStringLiteral("+F=X-FF")));
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    vellumo::testing::SetGoal(state, "time_ms", vellumo::testing::Relation::AtMost, 100);
}
BENCHMARK(BM_RtfToHtml)->Unit(benchmark::kMillisecond);

QString runOfLessThan(qsizetype length) {
    return QStringLiteral("{\\rtf1\\ansi\\pard\\f0\\fs20 ") + QString(length, u'<') + u'}';
}

constexpr qsizetype kLongestRun = 400000;

void BM_RtfToHtmlRunOfLessThan(benchmark::State& state) {
    const QString rtf = runOfLessThan(state.range(0));
    RtfToHtmlConverter converter;
    // The longest run once first, so that every length finds the allocator
    // as the longest leaves it: whether a text's memory comes fresh from the
    // system or from what the process already holds then depends on no
    // earlier benchmark, and the lengths compare the conversion alone.
    benchmark::DoNotOptimize(converter.RtfToHtml(runOfLessThan(kLongestRun), QStringLiteral("+F=X-FF")));
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.RtfToHtml(rtf, QStringLiteral("+F=X-FF")));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RtfToHtmlRunOfLessThan)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(kLongestRun)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
