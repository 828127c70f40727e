#pragma once

#include "features/local_media/FilePicker.h"
#include "features/local_media/RecentLocalMedia.h"
#include "lib/core/models/PlayerArgs.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/ScreenController.h"

#include <QtQml/qqmlregistration.h>

namespace solvane {

// Plays files from this computer in the player screen, picked in the desktop's file dialog
// or replayed from the recents list. Local files never report watch progress to the service;
// the player keeps where one stopped on this device, and a file played again offers to resume
// there ("Resume from 12:34" / "Start over"), by the same rules as a movie's progress.
class LocalMediaController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    Q_PROPERTY(solvane::RecentLocalMedia* recents READ recents CONSTANT)
    Q_PROPERTY(solvane::FilePicker* picker READ picker CONSTANT)
    Q_PROPERTY(QStringList filePatterns READ filePatterns CONSTANT)
    // The in-window file dialog's (where the desktop offers none of its own): the folders in
    // its side column and the one it opens in.
    Q_PROPERTY(QVariantList places READ places CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
public:
    // The messages the screen shows.
    static QString noPathText();
    static QString openFailedText(const QString& reason);
    static QString missingFileText();

    explicit LocalMediaController(QObject* parent = nullptr);
    explicit LocalMediaController(ServiceContainer* container, QObject* parent = nullptr);

    bool picking() const { return m_picking; }
    RecentLocalMedia* recents() const { return m_recents; }
    FilePicker* picker() const { return m_picker.get(); }
    static QStringList filePatterns() { return FilePicker::mediaPatterns(); }
    // {name, url, icon} of the user's home, videos, music, downloads and desktop folders (those
    // that exist, each once) and of the removable drives mounted now.
    static QVariantList places();
    // The videos folder, else the home folder.
    static QUrl startFolder();
    // A folder's address as the dialog shows it: its local path, reading left to right in
    // every language.
    Q_INVOKABLE static QString shownPath(const QUrl& folder);

    Q_INVOKABLE void pick();
    Q_INVOKABLE void playRecent(int row);
    Q_INVOKABLE void remove(const QString& path);
    Q_INVOKABLE void clear();
    // The screen is shown again: tiles of files gone meanwhile turn into "File not found".
    Q_INVOKABLE void recheckFiles();
    // A file dropped on the window (a local file address): kept in recents and played.
    Q_INVOKABLE bool openDropped(const QUrl& url);

    // The step behind pick(), awaitable for tests.
    QCoro::Task<> pickFile();
    // The step behind playing a file: asks where to start when it was left part way.
    QCoro::Task<> playFile(LocalMediaItem item);
    // Where a file played again starts, asked for: resuming (true) or from the start.
    static DialogRequest* resumeOffer(const QString& name, qint64 seconds);

    // The player's arguments for a local file: from the start, no profile, no reference.
    static PlayerArgs playerArgs(const LocalMediaItem& item);
    // A media file dropped on the window: kept in recents and played (in place of a player
    // that is already shown). False for anything else.
    static bool openDroppedFile(ServiceContainer* container, const QUrl& url);
    // Whether a dropped address is something to play (a local media file).
    static bool isPlayableDrop(const QUrl& url);

signals:
    void pickingChanged();

private:
    void play(const LocalMediaItem& item);
    void setPicking(bool picking);

    bool m_offering = false;

    RecentLocalMedia* m_recents;
    std::unique_ptr<FilePicker> m_picker;
    bool m_picking = false;
};

} // namespace solvane
