#pragma once

#include <QString>

#include <functional>

/// A working folder in the data folder that this process holds for as long as it works in it: a
/// backup's links and snapshot, a restore's staging. A launch clears the working folders that
/// crashes left behind, and another copy may launch while this one still works (it quits, and
/// finishes a backup first); the hold tells it which folders are in use. The hold is a lock on a
/// file inside the folder, which the system lets go however the process ends.
class HeldFolder
{
public:
    HeldFolder() = default;
    /// Lets go of the folder; the folder itself stays.
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    /// Creates a new folder, for the user alone, at the path `makePath` gives, and holds it. When a
    /// launch cleared the folder before the hold took, it is made again at the next path. False
    /// when it cannot be made, with errno saying why.
    bool create(const std::function<QString()> &makePath);
    /// The folder, once created.
    QString path() const { return m_path; }

    /// For a launch's clearing: runs `clear` with the folder at `path` held by the caller, unless a
    /// live process holds it. False when it was held and `clear` did not run.
    static bool unlessHeld(const QString &path, const std::function<void()> &clear);
    /// Like unlessHeld(), but a folder a live process holds is waited for: `waiting` is told, and
    /// `clear` runs once that process let go of it (it ended, or finished its work there). A wait
    /// that `stopped` ends (asked again and again meanwhile) leaves the folder as it is: false.
    static bool onceFree(const QString &path, const std::function<void()> &waiting, const std::function<void()> &clear,
                         const std::function<bool()> &stopped = {});

    /// The name of the lock file inside a held folder.
    static QString lockName();

private:
    int m_fd = -1;
    QString m_path;
};
