#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace TestClipboard {
class Peer;
}

/// A clipboard manager of the test's own on the real X server, on a connection and a thread of its
/// own, as a desktop's runs beside the programs. It owns CLIPBOARD_MANAGER; asked to convert
/// SAVE_TARGETS, it reads the clipboard's TARGETS and then every type in them (one request each,
/// or all in one MULTIPLE request), taking large ones in INCR pieces, then owns CLIPBOARD itself
/// and serves what it saved, and answers last. It goes, with the clipboard it holds, when
/// destroyed.
class TestClipboardManager
{
public:
    enum class Behaviour {
        saves,                ///< as above, one request per type
        savesThroughMultiple, ///< as above, every type in one MULTIPLE request
        refuses,              ///< answers at once that it kept nothing
        neverAnswers,         ///< takes the request and does nothing, as a hung manager
        keepsAsking,          ///< reads TARGETS again and again and never answers
    };

    explicit TestClipboardManager(Behaviour behaviour = Behaviour::saves);
    ~TestClipboardManager();
    TestClipboardManager(const TestClipboardManager &) = delete;
    TestClipboardManager &operator=(const TestClipboardManager &) = delete;

    /// Whether it owns CLIPBOARD_MANAGER, i.e. a program would find it running.
    bool isRunning() const;
    /// How many SAVE_TARGETS requests reached it.
    int saveRequests() const;
    /// The clipboard's TARGETS as it read them (the last save).
    QStringList offeredTargets() const;
    /// What it saved of the last save: X target name → data.
    QMap<QString, QByteArray> saved() const;
    /// Whether it owns CLIPBOARD now.
    bool ownsClipboard() const;

private:
    std::unique_ptr<TestClipboard::Peer> m_peer;
};

/// Another program that has copied: owns CLIPBOARD with `contents` (X target name → data, each
/// target its own type) and serves them from a thread of its own until it loses the clipboard or
/// is destroyed.
class TestClipboardOwner
{
public:
    explicit TestClipboardOwner(const QMap<QString, QByteArray> &contents);
    ~TestClipboardOwner();
    TestClipboardOwner(const TestClipboardOwner &) = delete;
    TestClipboardOwner &operator=(const TestClipboardOwner &) = delete;

    bool ownsClipboard() const;

private:
    std::unique_ptr<TestClipboard::Peer> m_peer;
};

namespace TestClipboard {

/// What CLIPBOARD gives for `target`, read over a connection of its own the way a program pastes
/// (INCR pieces included); null when nobody owns it or the owner refuses. Waits as long as the
/// owner takes to answer, up to half a minute for an owner that never does.
QByteArray read(const QString &target);
/// Whether any program owns CLIPBOARD.
bool hasOwner();

} // namespace TestClipboard
