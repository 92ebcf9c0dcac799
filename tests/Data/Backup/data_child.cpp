// A separate Quillet process for the data-safety tests to start and kill: it restores an archive,
// stores dictations with their recordings, or runs the launch steps around the store's open.
//   data_child restore <archive> <step>   restore, killing itself just before the named swap step
//   data_child save <frames>              store dictations with recordings until killed; one id per line
//   data_child launch                     the launch steps; prints the number of stored dictations,
//                                         then "notice <kind>" for each thing the open has to tell
//   data_child launch-killed <step>       the launch steps, killing itself just before the named
//                                         step of a mend's swap
//   data_child restore-limited <archive> <bytes>
//                                         restore where no file may grow past <bytes>; prints the
//                                         error shown to the user
//   data_child restore-paused <archive> <step>
//                                         restore, stopping just before the named swap step until a
//                                         line comes on standard input; prints "paused" there
//   data_child backup <archive>           back up; prints "done" or the error shown to the user
//   data_child seed <count> <bytes>       store dictations, each with a recording of <bytes> of noise
//   data_child seeded-restore <archive>   seed two dictations, restore; prints the error shown to
//                                         the user, the dictations stored then, and what is left
//                                         in the data folder beside the data (for a data folder on
//                                         a disk of its own, gone with this process)
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/DataFolderLaunch.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

namespace {

Recording recording(qint64 frames)
{
    Recording r;
    r.format = {48000, 2};
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = r.format;
    buffer->samples.assign(size_t(frames) * 2, 0.25f);
    r.buffers.append(buffer);
    r.duration = double(frames) / 48000;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.value(0) == QLatin1String("restore") && args.size() == 3) {
        SessionStore::shared(); // open, as in the running app
        const QString stopAt = args[2];
        BackupManager::restore(args[1], [&stopAt](const QString &step) {
            if (step == stopAt)
                std::raise(SIGKILL);
        });
        Log::shared().waitForIdle();
        return 0;
    }
    if (args.value(0) == QLatin1String("restore-limited") && args.size() == 3) {
        SessionStore::shared();
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlim_t limit = args[2].toULongLong();
        const rlimit bytes{limit, limit};
        setrlimit(RLIMIT_FSIZE, &bytes);
        try {
            BackupManager::restore(args[1]);
        } catch (const BackupError &e) {
            out << e.description() << Qt::endl;
        }
        return 0;
    }
    if (args.value(0) == QLatin1String("restore-paused") && args.size() == 3) {
        SessionStore::shared();
        const QString stopAt = args[2];
        BackupManager::restore(args[1], [&stopAt, &out](const QString &step) {
            if (step != stopAt)
                return;
            out << "paused" << Qt::endl;
            QTextStream(stdin).readLine();
        });
        out << "restored" << Qt::endl;
        Log::shared().waitForIdle();
        return 0;
    }
    if (args.value(0) == QLatin1String("backup") && args.size() == 2) {
        SessionStore::shared();
        try {
            BackupManager::backup(args[1]);
            out << "done" << Qt::endl;
        } catch (const BackupError &e) {
            out << e.description() << Qt::endl;
        }
        Log::shared().waitForIdle();
        return 0;
    }
    if (args.value(0) == QLatin1String("seed") && args.size() == 3) {
        SessionStore *store = SessionStore::shared();
        // Noise: it does not compress, so a backup of it takes a while.
        QByteArray sound(args[2].toInt() / 4 * 4, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(sound.data()), sound.size() / 4);
        QDir().mkpath(AppPaths::recordingsFolder());
        for (int i = 0; i < args[1].toInt(); ++i) {
            const DictationSession session = Dictations::make(QStringLiteral("seeded dictation %1").arg(i));
            store->save(session);
            QFile file(QDir(AppPaths::recordingsFolder()).filePath(session.id + QStringLiteral(".caf")));
            if (!file.open(QIODevice::WriteOnly) || file.write(sound) != sound.size())
                return 1;
        }
        return 0;
    }
    if (args.value(0) == QLatin1String("seeded-restore") && args.size() == 2) {
        SessionStore *store = SessionStore::shared();
        for (int i = 0; i < 2; ++i)
            store->save(Dictations::make(QStringLiteral("kept through a failed restore")));
        try {
            BackupManager::restore(args[1]);
            out << "restored" << Qt::endl;
        } catch (const BackupError &e) {
            out << e.description() << Qt::endl;
        }
        out << store->count() << Qt::endl;
        out << QDir(AppPaths::dataFolder())
                   .entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden)
                   .join(QLatin1Char(' '))
            << Qt::endl;
        Log::shared().waitForIdle();
        return 0;
    }
    if (args.value(0) == QLatin1String("save") && args.size() == 2) {
        const Recording audio = recording(args[1].toLongLong());
        SessionStore *store = SessionStore::shared();
        for (;;) {
            const DictationSession session = Dictations::make(QStringLiteral("words kept with their recording"));
            AudioArchive::save(audio, session.id);
            store->save(session);
            out << session.id << Qt::endl;
        }
    }
    if (args.value(0) == QLatin1String("launch-killed") && args.size() == 2) {
        const QString stopAt = args[1];
        HistoryOpen::setSwapStep([&stopAt](const QString &step) {
            if (step == stopAt) {
                Log::shared().waitForIdle();
                std::raise(SIGKILL);
            }
        });
        DataFolderLaunch::beforeStoreOpens();
        SessionStore::shared();
        return 0;
    }
    if (args.value(0) == QLatin1String("launch")) {
        DataFolderLaunch::beforeStoreOpens();
        SessionStore *store = SessionStore::shared();
        DataFolderLaunch::afterStoreOpened(store);
        out << (store ? store->count() : -1) << Qt::endl;
        // Told, as the application tells them.
        for (const HistoryOpen::Notice &notice : HistoryOpen::sharedNotices()) {
            out << "notice " << int(notice.kind) << Qt::endl;
            HistoryOpen::sharedTold(notice);
        }
        Log::shared().append(QStringLiteral("test: launched"));
        Log::shared().waitForIdle();
        return 0;
    }
    std::fputs("usage: data_child restore <archive> <step> | restore-limited <archive> <bytes> | restore-paused "
               "<archive> <step> | backup <archive> | seed <count> <bytes> | seeded-restore <archive> | save <frames> "
               "| launch | launch-killed <step>\n",
               stderr);
    return 2;
}
