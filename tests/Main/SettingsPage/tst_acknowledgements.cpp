/*
 * Checks the acknowledgements sheet against the built program. readelf lists the program's
 * DT_NEEDED libraries, and each one is mapped to an entry name through `coveredBy` by its soname
 * prefix. The test then requires every shipped entry to be filled in and listed once, every linked
 * library to map to a listed entry, and every listed entry to be either linked or named in
 * `notInTheDynamicSection`.
 */
#include "Main/SettingsPage/Acknowledgement.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

/// The acknowledgement that covers a library the program links, by the start of its soname.
const QList<QPair<QString, QString>> coveredBy{
    {QStringLiteral("libQt6"), QStringLiteral("Qt")},
    {QStringLiteral("libsqlite3."), QStringLiteral("SQLite")},
    {QStringLiteral("libpocketsphinx."), QStringLiteral("PocketSphinx")},
    {QStringLiteral("libsphinxbase."), QStringLiteral("SphinxBase")},
    {QStringLiteral("libicu"), QStringLiteral("ICU")},
    {QStringLiteral("libavformat."), QStringLiteral("FFmpeg")},
    {QStringLiteral("libavcodec."), QStringLiteral("FFmpeg")},
    {QStringLiteral("libavutil."), QStringLiteral("FFmpeg")},
    {QStringLiteral("libswresample."), QStringLiteral("FFmpeg")},
    {QStringLiteral("libsndfile."), QStringLiteral("libsndfile")},
    {QStringLiteral("libsamplerate."), QStringLiteral("libsamplerate")},
    {QStringLiteral("libSoundTouch."), QStringLiteral("SoundTouch")},
    {QStringLiteral("libhunspell-"), QStringLiteral("Hunspell")},
    {QStringLiteral("libcld2."), QStringLiteral("CLD2")},
    {QStringLiteral("libzip."), QStringLiteral("libzip")},
    {QStringLiteral("libxdo."), QStringLiteral("libxdo")},
    {QStringLiteral("libpulse."), QStringLiteral("PulseAudio client library")},
    {QStringLiteral("libX11."), QStringLiteral("X11, XInput and XTest libraries")},
    {QStringLiteral("libXi."), QStringLiteral("X11, XInput and XTest libraries")},
    {QStringLiteral("libXtst."), QStringLiteral("X11, XInput and XTest libraries")},
    {QStringLiteral("libc."), QStringLiteral("GNU C Library")},
    {QStringLiteral("libm."), QStringLiteral("GNU C Library")},
    {QStringLiteral("ld-linux"), QStringLiteral("GNU C Library")},
    {QStringLiteral("libstdc++."), QStringLiteral("GCC runtime libraries")},
    {QStringLiteral("libgcc_s."), QStringLiteral("GCC runtime libraries")},
};

/// Linked statically or loaded as data, so absent from the dynamic section.
const QStringList notInTheDynamicSection{QStringLiteral("SQLiteC++"), QStringLiteral("CMU Sphinx US English model")};

/// The libraries the program names in its dynamic section (its DT_NEEDED entries).
QStringList neededLibraries(const QString &program)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), program});
    // A start that fails, a run past 30 seconds or a nonzero exit all give an empty list. The test
    // treats that as a failure to read the program, rather than passing with nothing to check.
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    // Captures the name inside the brackets of each NEEDED line of `readelf --dynamic --wide`, so
    // a line ending in "Shared library: [libc.so.6]" yields "libc.so.6".
    static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    QStringList libraries;
    for (auto match = needed.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput())); match.hasNext();)
        libraries << match.next().captured(1);
    return libraries;
}

} // namespace

/// The acknowledgements sheet against the program as built: every library it links is named with
/// its licence, and nothing is named that it does not use.
class TestAcknowledgements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyLinkedLibraryIsAcknowledged()
    {
        // The macro must expand to a string literal, because QStringLiteral wraps it; readelf is
        // then run on that path.
        const QStringList needed = neededLibraries(QStringLiteral(QUILLET_EXECUTABLE));
        QVERIFY2(!needed.isEmpty(), "readelf could not read the program's dynamic section");
        QSet<QString> listed;
        for (const Acknowledgement &a : Acknowledgement::shipped()) {
            QVERIFY2(!a.name.isEmpty() && !a.use.isEmpty() && !a.licence.isEmpty() && !a.copyright.isEmpty(),
                     qPrintable(a.name));
            // Names must be unique, since the final check compares entries only by name.
            QVERIFY2(!listed.contains(a.name), qPrintable(a.name + QStringLiteral(" is listed twice")));
            listed.insert(a.name);
        }
        // Seeded with the entries that have no soname, so the reverse check counts them as used.
        QSet<QString> used(notInTheDynamicSection.cbegin(), notInTheDynamicSection.cend());
        for (const QString &library : needed) {
            QString entry;
            // The loop does not stop at the first match, so a later matching prefix would win. The
            // trailing dot keeps "libc." from matching "libcld2.so", and "libavcodec.so.60"
            // matches "libavcodec." and maps to FFmpeg.
            for (const auto &[prefix, name] : coveredBy) {
                if (library.startsWith(prefix))
                    entry = name;
            }
            QVERIFY2(!entry.isEmpty(), qPrintable(library + QStringLiteral(" is linked but not acknowledged")));
            QVERIFY2(listed.contains(entry), qPrintable(library + QStringLiteral(" needs the entry ") + entry));
            used.insert(entry);
        }
        // The reverse check: an entry that no linked library maps to, and that is not in the
        // static or data list, fails the test.
        for (const QString &name : std::as_const(listed))
            QVERIFY2(used.contains(name), qPrintable(name + QStringLiteral(" is acknowledged but not linked")));
    }
};

// Nothing here makes a widget, so no GUI application is created.
QTEST_GUILESS_MAIN(TestAcknowledgements)
#include "tst_acknowledgements.moc"
