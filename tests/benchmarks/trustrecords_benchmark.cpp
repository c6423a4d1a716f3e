// The record store of the author's decisions, keyed on project files: the
// first opening of the author's exercise in a session (its working folder
// elsewhere than its file, pictures chosen in her own folders, their copies
// recorded), with a store of her ten records and with one of 1,000,000
// records of other projects, a third of them unused for more than two years
// and all of them past the most kept, so that the pruning has work to do
// while the exercise opens. Goals: the first opening at most 50 ms slower
// with the 1,000,000 records; one choice recorded meanwhile in under 20 ms.

#include "privatefolders.h"
#include "verdict.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/trustrecords.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellumo;

namespace {

constexpr int kRecords = 1000000;
constexpr int kObjects = 8;
// Many rounds, taken in turns: a busy machine moves single figures by tens
// of milliseconds.
constexpr int kRounds = 15;

// The author's exercise: working folder in Travail, file in Documents, the
// reference picture and eight object pictures chosen in Images.
struct AuthorsExercise {
    QTemporaryDir dir;
    QString work = dir.path() + QStringLiteral("/Travail/paysage");
    QString file = dir.path() + QStringLiteral("/Documents/paysage.vpd");

    AuthorsExercise() {
        const QString images = dir.path() + QStringLiteral("/Images/");
        QDir().mkpath(work + QStringLiteral("/img"));
        QDir().mkpath(images);
        QDir().mkpath(dir.path() + QStringLiteral("/Documents"));
        exercise::ExerciseProject p;
        exercise::DD_Declarations::ResetProject(p);
        p.FileGate.confirmWorkFolder(work);
        p.strFolderName = work;
        p.PageWeb = work + QStringLiteral("/paysage.htm");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        picture.save(images + QStringLiteral("carte.png"));
        picture.save(work + QStringLiteral("/img/carte.png"));
        picture.save(work + QStringLiteral("/img/carte.bmp"));
        p.FileGate.choose(images + QStringLiteral("carte.png"));
        p.OrigImageFile = images + QStringLiteral("carte.png");
        p.ImageFile = QStringLiteral("carte.bmp");
        p.ValLargeur = QStringLiteral("400");
        p.ValHauteur = QStringLiteral("300");
        for (int i = 0; i < kObjects; ++i) {
            QImage object(40, 30, QImage::Format_RGB32);
            object.fill(QColor(20 * i, 100, 50));
            const QString name = QStringLiteral("objet%1.png").arg(i);
            object.save(images + name);
            QFile::copy(images + name, work + QStringLiteral("/img/") + name);
            p.FileGate.choose(images + name);
            p.MobileObjects.append({images + name, name, name});
        }
        exercise::ExerciseServices services = exercise::exerciseServices();
        services.saveDialog = [this](const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&) { return file; };
        const exercise::ScopedExerciseServices scoped(services);
        exercise::DD_Declarations::INT_SaveProject(p, 0);
    }

    // Opens the file as a double click does; false when anything was asked.
    bool open() const {
        shell::ScriptedMessages messages;
        const shell::ScopedMessageService service(&messages);
        exercise::ExerciseProject p;
        shell::appState().StartupProjectPath = file;
        return exercise::DD_Declarations::OpenProject(p) && messages.messages.empty() &&
               p.FileGate.ownWorkFolder();
    }
};

// The store of the data folder data; the session's connection to it closed.
QString storeIn(const QString& data) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    shell::TrustRecords::close();
    return shell::TrustRecordsPath();
}

// Adds kRecords records of other project files to the store at path, ten
// each (a working folder, four chosen files, five copies), as years of use
// leave them: their last use spread over the last three years.
bool fillStore(const QString& path) {
    bool filled = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("remplissage"));
        db.setDatabaseName(path);
        if (db.open() && db.transaction()) {
            QSqlQuery project(db), record(db);
            project.prepare(QStringLiteral("INSERT INTO projects(file, used) VALUES(?, ?)"));
            record.prepare(
                QStringLiteral("INSERT INTO records(project, kind, path, source) VALUES(?, ?, ?, ?)"));
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 day = 24LL * 3600 * 1000;
            filled = true;
            for (int i = 0; filled && i < kRecords / 10; ++i) {
                const QString folder = QStringLiteral("/home/prof/Exercices/projet%1").arg(i);
                project.addBindValue(folder + QStringLiteral("/projet.vpd"));
                project.addBindValue(now - (i % 1100) * day);
                filled = project.exec();
                const qint64 id = project.lastInsertId().toLongLong();
                const auto add = [&](int kind, const QString& recorded, const QString& source) {
                    record.addBindValue(id);
                    record.addBindValue(kind);
                    record.addBindValue(recorded);
                    record.addBindValue(source);
                    filled = filled && record.exec();
                };
                add(1, folder + QStringLiteral("/travail"), QStringLiteral(""));
                for (int k = 0; k < 4; ++k)
                    add(2, QStringLiteral("/home/prof/Images/photo%1_%2.png").arg(i).arg(k),
                        QStringLiteral(""));
                for (int k = 0; k < 5; ++k)
                    add(3, folder + QStringLiteral("/travail/img/photo%1.png").arg(k),
                        QStringLiteral("/home/prof/Images/photo%1_%2.png").arg(i).arg(k % 4));
            }
            filled = filled && db.commit();
            if (!filled)
                std::printf("%s / %s / %s\n", qPrintable(project.lastError().text()),
                            qPrintable(record.lastError().text()), qPrintable(db.lastError().text()));
        } else {
            std::printf("%s\n", qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("remplissage"));
    return filled;
}

// A fresh copy of the store at from, alone in a data folder of its own.
QString copyOfStore(const QString& from, const QString& data) {
    const QString store = storeIn(data);
    QDir().mkpath(QFileInfo(store).absolutePath());
    return QFile::copy(from, store) ? data : QString();
}

// The first opening of a session with the store of data, in ms; -1 when the
// exercise was asked about.
double firstOpening(const AuthorsExercise& made, const QString& data) {
    storeIn(data);
    QElapsedTimer clock;
    clock.start();
    const bool opened = made.open();
    const double ms = clock.nsecsElapsed() / 1e6;
    return opened ? ms : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const testing::PrivateFolders folders;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir stores;

    // The author's records alone, then the same store with 1,000,000 others.
    const QString small = storeIn(stores.filePath(QStringLiteral("petit")));
    const AuthorsExercise made;
    shell::TrustRecords::stopPruning();
    shell::TrustRecords::close();
    const QString large = stores.filePath(QStringLiteral("grand.sqlite"));
    QElapsedTimer filling;
    filling.start();
    if (!QFile::copy(small, large) || !fillStore(large)) {
        std::printf("the store of %d records could not be made\n", kRecords);
        return 1;
    }
    std::printf("store of %d records made in %.1f s (%.0f MB)\n", kRecords, filling.elapsed() / 1000.0,
                QFileInfo(large).size() / 1e6);

    std::vector<double> withTen, withMillion, choices;
    for (int round = 0; round < kRounds; ++round) {
        const QString ten = copyOfStore(small, stores.filePath(QStringLiteral("dix%1").arg(round)));
        const QString million = copyOfStore(large, stores.filePath(QStringLiteral("million%1").arg(round)));
        if (ten.isEmpty() || million.isEmpty()) {
            std::printf("the stores could not be copied\n");
            return 1;
        }
        const auto withTheTen = [&] {
            withTen.push_back(firstOpening(made, ten));
            shell::TrustRecords::stopPruning();
        };
        if (round % 2 == 0) withTheTen();
        // The pruning of the large store starts at this opening and goes on
        // behind it and the choice that follows.
        withMillion.push_back(firstOpening(made, million));
        shell::ProjectFileGate gate;
        gate.begin(made.work, made.file);
        QElapsedTimer clock;
        clock.start();
        gate.choose(made.dir.path() + QStringLiteral("/Images/objet0.png"));
        choices.push_back(clock.nsecsElapsed() / 1e6);
        shell::TrustRecords::stopPruning();
        if (round % 2 == 1) withTheTen();
        // The copies of this round are no longer needed.
        shell::TrustRecords::close();
        QDir(ten).removeRecursively();
        QDir(million).removeRecursively();
        if (*std::min_element(withTen.begin(), withTen.end()) < 0 || withMillion.back() < 0) {
            std::printf("the author's exercise was asked about or not opened\n");
            return 1;
        }
    }
    const double ten = median(withTen), million = median(withMillion);
    std::printf("first opening, store of 10 records:        %7.1f ms (median of %d)\n", ten, kRounds);
    std::printf("first opening, store of 1,000,000 records: %7.1f ms (median of %d)\n", million, kRounds);
    testing::PrintVerdict("first opening, 1,000,000 records against 10, ms", million - ten,
                          testing::Relation::AtMost, 50);
    testing::PrintVerdict("one choice recorded while the store is pruned, ms", median(choices),
                          testing::Relation::Under, 20);
    return 0;
}
