// convert_queue: the conversion wait list from the command line.
//   convert_queue add FILE FORMATS   queue "FILE|FORMATS", a relative FILE read
//                                    against the current folder (exit 2:
//                                    refused, 3: the settings file cannot be
//                                    written)
//   convert_queue remove REQUEST...  remove each request (one locked change each)
//   convert_queue list               print the queued requests, one a line
//   convert_queue run                convert the queue headless until it is empty,
//                                    printing each row's progress and result
//   convert_queue one FILE FORMATS   convert that one file as the format check hands it over
//                                    ("Convertir le fichier", then "Lancer la conversion"),
//                                    not queued, printing as run does
//   convert_queue hold               hold the converter program's presence lock
//                                    until killed (tests of the presence check)
// The settings file is the shared one ($XDG_CONFIG_HOME/Vellumo/Vellumo.ini).
#include "media/conversion.h"
#include "media/converterengine.h"
#include "media/presence.h"
#include "media/waitlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <array>

using namespace vellumo::media;

namespace {

// The wait list converted, or only request when one is given.
int run(ConversionWaitList& list, const QString& request = {}) {
    QTextStream out(stdout);
    ConverterEngine engine(list);
    engine.setTitle(QStringLiteral("convert_queue"));
    engine.setConversionMode(2);
    bool failed = false;
    std::array<int, kTargetCount> shown;
    shown.fill(-1);
    QObject::connect(&engine, &ConverterEngine::logAppended, [&](const QString& text) {
        out << text;
        out.flush();
    });
    QObject::connect(&engine, &ConverterEngine::changed, [&] {
        for (int i = 0; i < kTargetCount; ++i) {
            const auto& row = engine.row(i);
            if (row.state != ConverterEngine::RowState::Pending || !engine.isConverting()) continue;
            if (row.percent == shown[i]) continue;
            shown[i] = row.percent;
            out << "\n  " << ConversionTargets()[i].extension << " : " << row.percent << "%";
            out.flush();
        }
    });
    QObject::connect(&engine, &ConverterEngine::fileEnded, [&](bool ok) {
        failed = failed || !ok;
        shown.fill(-1);
    });
    QObject::connect(&engine, &ConverterEngine::queueFinished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (request.isEmpty()) {
        engine.NextQueueItem();
    } else {
        // One file at a time: its end ends the run.
        engine.setConversionMode(1);
        QObject::connect(&engine, &ConverterEngine::fileEnded, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        engine.setConversionRequest(request);
        engine.SetUpCurrentItem();
        engine.launch();
    }
    if (!engine.conversionRequest().isEmpty()) QCoreApplication::exec();
    out << "\n";
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ConversionWaitList list;
    list.load();
    const QString command = args.value(0);
    if ((command == QLatin1String("add") || command == QLatin1String("one")) && args.size() == 3) {
        // Queued under the folder it is named from, made absolute but not
        // cleaned: the converter opens that folder at the run, never the
        // current one.
        const QString source = QDir::isAbsolutePath(args[1]) ? args[1] : QDir::currentPath() + u'/' + args[1];
        const QString request = MakeConversionRequest(source, args[2].split(u','));
        QString why;
        if (request.isEmpty() || !ConversionWaitList::storable(request)) {
            err << "refused: " << args[1] << "\n";
            return 2;
        }
        if (command == QLatin1String("one")) return run(list, request);
        if (!list.add(request, &why)) {
            // Not stored: the request must not look queued.
            err << "not stored: " << why.replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << "\n";
            return 3;
        }
        return 0;
    }
    if (command == QLatin1String("remove") && args.size() >= 2) {
        for (QString request : args.mid(1))
            list.remove(request);
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 1) {
        for (const QString& row : list.rows())
            out << row << "\n";
        return 0;
    }
    if (command == QLatin1String("run") && args.size() == 1) return run(list);
    if (command == QLatin1String("hold") && args.size() == 1) {
        PresenceLock lock(ConverterProgramLockPath());
        if (!lock.acquire()) return 1;
        out << "held" << Qt::endl;
        return QCoreApplication::exec();
    }
    err << "usage: convert_queue add FILE FORMATS | one FILE FORMATS | remove REQUEST... | list | run | "
           "hold\n";
    return 2;
}
