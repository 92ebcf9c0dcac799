// A separate Quillet process for the data-safety tests to start and kill: it restores an archive,
// stores dictations with their recordings, or runs the launch steps around the store's open.
//   data_child restore <archive> <step>   restore, killing itself just before the named swap step
//   data_child save <frames>              store dictations with recordings until killed; one id per line
//   data_child launch                     the launch steps; prints the number of stored dictations
//   data_child restore-limited <archive> <bytes>
//                                         restore where no file may grow past <bytes>, as on a full
//                                         disk; prints the error shown to the user
#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/DataFolderLaunch.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QCoreApplication>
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
    if (args.value(0) == QLatin1String("launch")) {
        DataFolderLaunch::beforeStoreOpens();
        SessionStore *store = SessionStore::shared();
        DataFolderLaunch::afterStoreOpened(store);
        out << (store ? store->count() : -1) << Qt::endl;
        Log::shared().append(QStringLiteral("test: launched"));
        Log::shared().waitForIdle();
        return 0;
    }
    std::fputs("usage: data_child restore <archive> <step> | save <frames> | launch\n", stderr);
    return 2;
}
