// Where each file chooser opens: the home folder at first, then the folder the user last chose a
// file in with that chooser, across launches, as long as that folder is there.
#include "App/Base/Settings.h"
#include "Platform/FileChoosers.h"
#include "support/FakeDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(FileChooser)

class TestFileChoosers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    QString folder(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    /// Asks once with `chooser`, answering `answer`; returns where the chooser started.
    static QString ask(Settings &settings, FileChooser chooser, const QString &answer, bool save,
                       const QString &name = QStringLiteral("Quillet Backup.zip"))
    {
        FakeDialogs dialogs;
        dialogs.openAnswer = answer;
        dialogs.saveAnswer = answer;
        const QString chosen = save ? FileChoosers::saveFile(dialogs, settings, chooser, QStringLiteral("Save"), name,
                                                             QStringLiteral("Zip archives (*.zip)"))
                                    : FileChoosers::openFile(dialogs, settings, chooser, QStringLiteral("Open"),
                                                             QStringLiteral("Zip archives (*.zip)"));
        if (chosen != answer || dialogs.requests.size() != 1)
            qFatal("the chooser was not asked once, or its answer was changed");
        return dialogs.requests.constFirst().place;
    }

private Q_SLOTS:
    void init() { QFile::remove(settingsFile()); }

    void remembersEachChooserAcrossLaunches_data()
    {
        QTest::addColumn<FileChooser>("chooser");
        QTest::addColumn<bool>("save");
        QTest::newRow("transcribe a file") << FileChooser::transcribeFile << false;
        QTest::newRow("save a transcript") << FileChooser::saveTranscript << true;
        QTest::newRow("back up") << FileChooser::backUp << true;
        QTest::newRow("restore") << FileChooser::restore << false;
        QTest::newRow("export the history") << FileChooser::exportHistory << true;
    }

    void remembersEachChooserAcrossLaunches()
    {
        QFETCH(FileChooser, chooser);
        QFETCH(bool, save);
        const QString home = QDir::homePath();
        const QString name = QStringLiteral("Quillet Backup.zip");
        const QString chosenFolder = folder(QStringLiteral("chosen"));
        {
            Settings settings(settingsFile());
            // First time: the home folder, the proposed name in it.
            QCOMPARE(ask(settings, chooser, QString(), save), save ? QDir(home).filePath(name) : home);
            // Cancelled: nothing remembered.
            QCOMPARE(ask(settings, chooser, QString(), save), save ? QDir(home).filePath(name) : home);
            QCOMPARE(FileChoosers::folder(settings, chooser), home);
            ask(settings, chooser, QDir(chosenFolder).filePath(QStringLiteral("mine.zip")), save);
        }
        // The next launch reads the same settings file.
        Settings nextLaunch(settingsFile());
        QCOMPARE(FileChoosers::folder(nextLaunch, chooser), chosenFolder);
        QCOMPARE(ask(nextLaunch, chooser, QString(), save), save ? QDir(chosenFolder).filePath(name) : chosenFolder);
        // Every other chooser still opens at home.
        for (const FileChooser other : {FileChooser::transcribeFile, FileChooser::saveTranscript, FileChooser::backUp,
                                        FileChooser::restore, FileChooser::exportHistory}) {
            if (other != chooser)
                QCOMPARE(FileChoosers::folder(nextLaunch, other), home);
        }
    }

    // What the settings file holds is checked: only an absolute path to a folder that is there
    // counts, else the chooser opens at home.
    void aFolderThatIsNoLongerUsableGivesHome_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("folder removed") << QStringLiteral("{\"backUp\":\"%1\"}").arg(m_dir.filePath("gone"));
        QTest::newRow("a file, not a folder") << QStringLiteral("{\"backUp\":\"%1\"}").arg(settingsFile());
        QTest::newRow("relative") << QStringLiteral("{\"backUp\":\"Backups\"}");
        QTest::newRow("not JSON") << QStringLiteral("Backups");
        QTest::newRow("not text") << QStringLiteral("{\"backUp\":42}");
    }

    void aFolderThatIsNoLongerUsableGivesHome()
    {
        QFETCH(QString, stored);
        folder(QStringLiteral("gone"));
        Settings settings(settingsFile());
        ask(settings, FileChooser::backUp, m_dir.filePath(QStringLiteral("gone/Quillet Backup.zip")), true);
        QDir(m_dir.filePath(QStringLiteral("gone"))).removeRecursively();
        settings.setString(Settings::chooserFolders, stored);
        QCOMPARE(FileChoosers::folder(settings, FileChooser::backUp), QDir::homePath());
        QCOMPARE(ask(settings, FileChooser::backUp, QString(), true),
                 QDir(QDir::homePath()).filePath(QStringLiteral("Quillet Backup.zip")));
    }

    // The proposed name is a name: one made of another file's name cannot lead out of the folder.
    void theProposedNameStaysInTheFolder()
    {
        Settings settings(settingsFile());
        QCOMPARE(ask(settings, FileChooser::saveTranscript, QString(), true, QStringLiteral("../../notes.txt")),
                 QDir(QDir::homePath()).filePath(QStringLiteral("notes.txt")));
    }
};

QTEST_GUILESS_MAIN(TestFileChoosers)
#include "tst_filechoosers.moc"
